-- Print templates of the demo hospital, as the template designer stores them:
-- the receipt note (101, and 999 for the receipt entry screen), the requisition
-- issue note (103) and one report of the report menu (201). A print slot of the
-- parameter YK_DJSFSYZDYGS switches a document to its template, e.g.
-- "N;101;N;103" for the receipt and requisition issue notes.

INSERT INTO T_TEMPTYPE (F_SYSID, F_TYPEID, F_TYPENAME) VALUES ('3', 1, '单据'), ('3', 2, '药库报表');

INSERT INTO T_CTLTEMP (F_SYSID, F_TEMPID, F_TEMPTYPE, F_NAMECN, F_WIDTH, F_HEIGHT, F_ORIENTATION, F_ZOOM,
                       F_DATASRC, F_MENUSHOW, F_MODEL, F_MODELCOLCOUNT, F_MODELROWCOUNT, F_SQL) VALUES
 ('3', 101, 1, '入库单', 2410, 1400, 0, 1, 1, 1, 0, 1, 1, ''),
 ('3', 999, 1, '入库单(录入)', 2410, 1400, 0, 1, 1, 1, 0, 1, 1, ''),
 ('3', 103, 1, '申领单', 2410, 1400, 0, 1, 1, 1, 0, 1, 1, ''),
 ('3', 201, 2, '入库明细统计', 2100, 2970, 0, 1, 0, 1, 0, 1, 1,
  'SELECT BMMC00 AS YKBMMC FROM BM_BMBM00 WHERE BMBH00 = :XT_BMBM');

-- Titles and fixed captions.
INSERT INTO T_CTLLABEL (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_CAPTION, F_FIELD, F_LEFT, F_TOP, F_WIDTH,
                        F_HEIGHT, F_FONTNAME, F_FONTSIZE, F_FONTSTYLE, F_FONTCOLOR, F_HALIGN, F_VALIGN,
                        F_DISPERSE, F_MULLINE, F_PRINT, F_VISUAL) VALUES
 ('3', 101, 1, 'Title', '入库单', '', 100, 50, 2210, 90, '宋体', 16, '10', 0, '2', '2', '0', '0', '1', '1'),
 ('3', 101, 2, 'PrintDay', '', 'XT_DAY', 1800, 1280, 500, 50, '宋体', 9, '00', 0, '1', '2', '0', '0', '1', '1'),
 ('3', 101, 3, 'Page', '', 'XT_PAGE', 1100, 1280, 300, 50, '宋体', 9, '00', 0, '2', '2', '0', '0', '1', '1'),
 ('3', 999, 1, 'Title', '入库单', 'Title0', 100, 50, 2210, 90, '宋体', 16, '10', 0, '2', '2', '0', '0', '1', '1'),
 ('3', 999, 2, 'PrintDay', '', 'XT_DAY', 1800, 1280, 500, 50, '宋体', 9, '00', 0, '1', '2', '0', '0', '1', '1'),
 ('3', 103, 1, 'Title', '申领单', 'Title0', 100, 50, 2210, 90, '宋体', 16, '10', 0, '2', '2', '0', '0', '1', '1'),
 ('3', 103, 2, 'PrintDay', '', 'XT_DAY', 1800, 1280, 500, 50, '宋体', 9, '00', 0, '1', '2', '0', '0', '1', '1'),
 ('3', 201, 1, 'Title', '入库明细统计表', '', 100, 80, 1900, 100, '宋体', 18, '10', 0, '2', '2', '1', '0', '1', '1'),
 ('3', 201, 2, 'From', '', 'CS_开始日期', 100, 220, 500, 50, '宋体', 9, '00', 0, '0', '2', '0', '0', '1', '1'),
 ('3', 201, 3, 'Till', '', 'CS_结束日期', 650, 220, 500, 50, '宋体', 9, '00', 0, '0', '2', '0', '0', '1', '1'),
 ('3', 201, 4, 'Who', '', 'XT_YGMC', 100, 2800, 500, 50, '宋体', 9, '00', 0, '0', '2', '0', '0', '1', '1'),
 ('3', 201, 5, 'Page', '', 'XT_PAGE', 900, 2800, 300, 50, '宋体', 9, '00', 0, '2', '2', '0', '0', '1', '1'),
 ('3', 201, 6, 'Day', '', 'XT_DAY', 1500, 2800, 500, 50, '宋体', 9, '00', 0, '1', '2', '0', '0', '1', '1');

-- Data texts of the heads.
INSERT INTO T_CTLEDIT (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_FIELD, F_LEFT, F_TOP, F_WIDTH, F_HEIGHT,
                       F_FONTNAME, F_FONTSIZE, F_FONTSTYLE, F_FONTCOLOR, F_HALIGN, F_VALIGN, F_DISPERSE,
                       F_PRINT, F_VISUAL) VALUES
 ('3', 101, 1, 'Number', '单号:||RKDH00', 100, 160, 600, 50, '宋体', 10, '00', 0, '0', '2', '0', '1', '1'),
 ('3', 101, 2, 'Supplier', '供货单位:||GHDWMC', 750, 160, 1000, 50, '宋体', 10, '00', 0, '0', '2', '0', '1', '1'),
 ('3', 101, 3, 'Day', '日期:||QRRQ00', 1800, 160, 500, 50, '宋体', 10, '00', 0, '0', '2', '0', '1', '1'),
 ('3', 101, 4, 'Buyer', '采购员:||CGYXM0', 100, 1200, 600, 50, '宋体', 10, '00', 0, '0', '2', '0', '1', '1'),
 ('3', 101, 5, 'Keeper', '确认人:||QRRXM0', 750, 1200, 600, 50, '宋体', 10, '00', 0, '0', '2', '0', '1', '1'),
 ('3', 999, 1, 'Number', '单号:||RKDH00', 100, 160, 600, 50, '宋体', 10, '00', 0, '0', '2', '0', '1', '1'),
 ('3', 999, 2, 'Supplier', '供货单位:||CRBMMC', 750, 160, 1000, 50, '宋体', 10, '00', 0, '0', '2', '0', '1', '1'),
 ('3', 999, 3, 'Buyer', '采购员:||CGY000', 100, 1200, 600, 50, '宋体', 10, '00', 0, '0', '2', '0', '1', '1'),
 ('3', 103, 1, 'Number', '单号:||YPQLDH', 100, 160, 600, 50, '宋体', 10, '00', 0, '0', '2', '0', '1', '1'),
 ('3', 103, 2, 'Dept', '领用部门:||LYBMMC', 750, 160, 1000, 50, '宋体', 10, '00', 0, '0', '2', '0', '1', '1'),
 ('3', 103, 3, 'Day', '日期:||QLRQ00', 1800, 160, 500, 50, '宋体', 10, '00', 0, '0', '2', '0', '1', '1'),
 ('3', 103, 4, 'Clerk', '制单:||CZYXM0', 100, 1200, 600, 50, '宋体', 10, '00', 0, '0', '2', '0', '1', '1'),
 ('3', 103, 5, 'Keeper', '发药:||QRRXM0', 750, 1200, 600, 50, '宋体', 10, '00', 0, '0', '2', '0', '1', '1'),
 ('3', 201, 1, 'Store', '药库:||YKBMMC', 1300, 220, 700, 50, '宋体', 9, '00', 0, '1', '2', '0', '1', '1');

INSERT INTO T_CTLLINE (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_LEFT, F_TOP, F_LENGTH, F_DIRECTION,
                       F_THICKNESS, F_COLOR, F_PRINT, F_VISUAL) VALUES
 ('3', 101, 1, 'Under', 100, 145, 2210, 1, 1, 0, '1', '1'),
 ('3', 999, 1, 'Under', 100, 145, 2210, 1, 1, 0, '1', '1'),
 ('3', 103, 1, 'Under', 100, 145, 2210, 1, 1, 0, '1', '1');

-- The grids: the documents' grids draw the lines the caller gives; the report has its own statement.
INSERT INTO T_CTLGRID (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_SQL, F_MASTERFIELD, F_LEFT, F_TOP, F_WIDTH,
                       F_HEIGHT, F_ROWS, F_FIXROWS, F_FIXHEIGHT, F_DETAILHEIGHT, F_INTERVAL, F_FONTNAME1,
                       F_FONTSIZE1, F_FONTSTYLE1, F_FONTCOLOR1, F_FONTNAME2, F_FONTSIZE2, F_FONTSTYLE2,
                       F_FONTCOLOR2, F_FIXCOLOR, F_DETAILCOLOR, F_LINECOLOR, F_BORDERCOLOR, F_BORDERSTYLE, F_PACK,
                       F_PRINTHEADER, F_PRINTDETAIL, F_PRINTHLINE, F_PRINTVLINE, F_PRINTCOLOR, F_FILLALL, F_VISUAL)
SELECT '3', t.id, 1, 'Lines', t.sql, '', 100, t.top, t.width, t.height, 0, 1, 60, 55, 0, '宋体', 10, '10', 0,
       '宋体', 9, '00', 0, 15329769, 16777215, 0, 0, 0, 0, '1', '1', '1', '1', '0', t.fill, '1'
  FROM (VALUES (101, '', 240, 2210, 940, '1'), (999, '', 240, 2210, 940, '1'), (103, '', 240, 2210, 940, '1'),
               (201, 'SELECT D.RKDH00, D.QRRQ00, X.YPMC00, X.YPGG00, X.RKDW00, X.RKSL00, X.GJJE00,'
                     ' round(X.RKSL00 * X.LSDJ00, 2) AS LSJE00'
                     '  FROM YK_YPRKD0 D JOIN YK_YPRKMX X ON X.RKDH00 = D.RKDH00'
                     ' WHERE D.YKBMBH = :XT_BMBM AND COALESCE(D.QRRQ00, D.JHRQ00) BETWEEN :开始日期 AND :结束日期'
                     ' ORDER BY D.RKDH00, X.YPRKPC', 300, 1900, 2450, '0')) AS t(id, sql, top, width, height, fill);

-- Columns of the receipt notes (both forms), the requisition issue note and the report.
INSERT INTO T_CTLGRIDCOL (F_SYSID, F_TEMPID, F_SEQUENCE, F_COLID, F_COLCAPTION, F_COLFIELD, F_COLWIDTH,
                          F_COLALIGN, F_COLDATATYPE, F_COLPAGETYPE, F_COLDATANAME, F_COLFIXED, F_COLPRINT,
                          F_COLVISUAL)
SELECT '3', t.id, 1, c.colid, c.caption, c.field, c.width, c.align, c.datatype, c.pagetype, c.dataname, '0', '1', '1'
  FROM (VALUES (101), (999)) AS t(id)
 CROSS JOIN (VALUES
   (0, '序号', 'No0000', 120, 2, 0, 3, ''),
   (1, '药品名称', 'YPMC00', 420, 0, 0, 2, '小计|合计'),
   (2, '规格', 'YPGG00', 220, 0, 0, 3, ''),
   (3, '单位', 'RKDW00', 100, 2, 0, 3, ''),
   (4, '数量', 'RKSL00', 160, 1, 0, 3, ''),
   (5, '购进|单价', 'GJDJ00', 180, 1, 0, 3, ''),
   (6, '购进|金额', 'GJJE00', 220, 1, 2, 2, ''),
   (7, '零售|单价', 'LSDJ00', 180, 1, 0, 3, ''),
   (8, '零售|金额', 'LSJE00', 220, 1, 2, 2, ''),
   (9, '批号', 'SCPH00', 190, 0, 0, 3, ''),
   (10, '有效期', 'YPSXRQ', 200, 2, 0, 3, '')) AS c(colid, caption, field, width, align, datatype, pagetype, dataname);

INSERT INTO T_CTLGRIDCOL (F_SYSID, F_TEMPID, F_SEQUENCE, F_COLID, F_COLCAPTION, F_COLFIELD, F_COLWIDTH,
                          F_COLALIGN, F_COLDATATYPE, F_COLPAGETYPE, F_COLDATANAME, F_COLFIXED, F_COLPRINT,
                          F_COLVISUAL) VALUES
 ('3', 103, 1, 0, '序号', 'No0000', 120, 2, 0, 3, '', '0', '1', '1'),
 ('3', 103, 1, 1, '药品名称', 'YPMC00', 460, 0, 0, 2, '小计|合计', '0', '1', '1'),
 ('3', 103, 1, 2, '规格', 'YPGG00', 240, 0, 0, 3, '', '0', '1', '1'),
 ('3', 103, 1, 3, '单位', 'QLDW00', 110, 2, 0, 3, '', '0', '1', '1'),
 ('3', 103, 1, 4, '数量|申领', 'QLSL00', 170, 1, 0, 3, '', '0', '1', '1'),
 ('3', 103, 1, 5, '数量|实发', 'SFSL00', 170, 1, 0, 3, '', '0', '1', '1'),
 ('3', 103, 1, 6, '零售价', 'QLDJ00', 190, 1, 0, 3, '', '0', '1', '1'),
 ('3', 103, 1, 7, '零售金额', 'QLJE00', 240, 1, 2, 2, '', '0', '1', '1'),
 ('3', 103, 1, 8, '批号', 'SCPH00', 200, 0, 0, 3, '', '0', '1', '1'),
 ('3', 103, 1, 9, '备注', 'BZ0000', 310, 0, 0, 3, '', '0', '1', '1'),
 ('3', 201, 1, 0, '单号', 'RKDH00', 260, 0, 0, 2, '小计|合计', '0', '1', '1'),
 ('3', 201, 1, 1, '药品名称', 'YPMC00', 450, 0, 1, 2, '', '0', '1', '1'),
 ('3', 201, 1, 2, '规格', 'YPGG00', 250, 0, 0, 3, '', '0', '1', '1'),
 ('3', 201, 1, 3, '单位', 'RKDW00', 120, 2, 0, 3, '', '0', '1', '1'),
 ('3', 201, 1, 4, '数量', 'RKSL00', 180, 1, 0, 3, '', '0', '1', '1'),
 ('3', 201, 1, 5, '金额|购进', 'GJJE00', 320, 1, 2, 2, '', '0', '1', '1'),
 ('3', 201, 1, 6, '金额|零售', 'LSJE00', 320, 1, 2, 2, '', '0', '1', '1');

-- The report asks for its period; the dialog shows each parameter's name as its label.
INSERT INTO T_SQLPARAMS (F_SYSID, F_TEMPID, F_SEQUENCE, F_PARAMID, F_PARAMNAME, F_EDITTYPE, F_VALUETYPE,
                         F_COMBOSTR) VALUES
 ('3', 201, 1, 1, '开始日期', 4, 0, ''),
 ('3', 201, 2, 2, '结束日期', 4, 0, ''),
 ('3', 201, 3, 3, 'XT_BMBM', 0, 1, '');

-- The report's item of the report menu, granted to the administrator and the store keeper.
INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC, BZ0000) VALUES ('3', '3$201', 'REPORT', '入库明细统计', '1');
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('3', 'YKADMIN', '3$201'), ('3', 'YKKG', '3$201');
