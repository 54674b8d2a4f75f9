-- Code tables every database needs: settlement modes, receipt kinds, issue kinds.
INSERT INTO BM_FKFS00 (FKFSBH, FKFSMC) VALUES
 ('01', '转账'), ('02', '现金'), ('03', '信汇'), ('04', '电汇'), ('05', '托收'), ('06', '其他');

INSERT INTO BM_YKRKLX (RKLXBH, RKLXMC, RKDLX0) VALUES
 ('01', '正式入库', 'Y'), ('02', '预入库', 'Y'), ('03', '自制', 'Y'), ('04', '调入', 'Y'),
 ('05', '捐赠', 'Y'), ('06', '退货', 'N'), ('07', '其他', 'Y'), ('08', '盘盈', 'N'), ('10', '冲账', 'Y'),
 ('TJ', '调价', 'N');

INSERT INTO BM_YKCKLX (CKLXBH, CKLXMC, CKDLX0) VALUES
 ('05', '申领', 'N'), ('06', '报损', 'N'), ('08', '盘亏', 'N'), ('09', '退供货单位', 'N'), ('21', '调拨', 'Y');

-- The employee card type that Login.INI names by default.
INSERT INTO IC_KLDM00 (KLDH00, KLLB00, KHQZBH, SYBZ00) VALUES ('SLE4442', '0', '', '1');
