-- The field map of an insurance centre's catalogue workbook: the staging column
-- each map row feeds (by its order), the centre's usual heading and the keyword
-- looked for in the sheet's headings. A site edits it to its centre's headings.
INSERT INTO BM_YBZDDZ (ZDXH00, YNZDMC, YBZDMC, GJC000, XSBZ00) VALUES
 (1, 'XMBH00', '项目编码', '编码', 0),
 (2, 'XMMC00', '项目名称', '名称', 0),
 (3, 'SFSGXY', '是否高血压用药', '高血压', 1),
 (4, 'SFSTNB', '是否糖尿病用药', '糖尿病', 1),
 (5, 'SCCJ00', '生产厂家', '厂家', 0),
 (6, 'YPJX00', '剂型', '剂型', 0),
 (7, 'XMDW00', '单位', '单位', 0),
 (8, 'FPXM00', '发票项目', '发票', 0),
 (9, 'XMGG00', '规格', '规格', 0),
 (10, 'YPLB00', '药品类别', '类别', 0),
 (11, 'SFYBXM', '是否医保', '医保', 0),
 (12, 'SFFCFY', '是否非处方药', '非处方', 1),
 (13, 'ZFBLMC', '自付比例', '自付', 0),
 (14, 'ZFBL00', '自付比例值', '', 1),
 (15, 'CKDJ00', '参考单价', '单价', 0),
 (16, 'SFSX00', '是否首选', '首选', 1),
 (17, 'BZ0000', '备注', '备注', 0);
