-- The purchase-plan query's total stock: the view of purchase_plan.sql with the
-- tender period name the plan lines show beside the tender number, taken as the
-- store's stock view takes it (the tender period row first, else the drug's own
-- name). Columns are only added at the end, so the procedures that read the view
-- keep theirs.
CREATE OR REPLACE VIEW VW_YK_YPZKC0 AS
SELECT s.YKBMBH, s.YPNM00, s.YPBM00, s.YPMC00, s.YPTYM0, s.YPGG00, s.PYSM00, s.WBSM00,
       s.LBBH00, s.YLBH00, s.JXBH00, s.KCDW00, s.K2J000, s.GJJ000, s.LSJ000,
       s.KCSL00, s.KCSX00, s.KCXX00, s.MRCGSL, s.ZBXH00, s.YPMLBZ, s.YFZSL0,
       s.KCSL00 + s.YFZSL0 AS KCZSL0, s.ZBQMC0
  FROM (SELECT k.YKBMBH, d.YPNM00, d.YPBM00, d.YPMC00, d.YPTYM0, d.YPGG00, d.PYSM00, d.WBSM00,
               d.LBBH00, d.YLBH00, d.JXBH00, d.KCDW00, d.K2J000, d.GJJ000, d.LSJ000,
               k.KCSL00, k.KCSX00, k.KCXX00, k.MRCGSL, d.ZBXH00, d.YPMLBZ,
               round(COALESCE((SELECT sum(y.SJKCSL) FROM YF_YPKCXX y WHERE y.YPNM00 = k.YPNM00), 0)
                     / COALESCE(NULLIF(d.K2J000, 0), 1), 3) AS YFZSL0,
               COALESCE(z.ZBQMC0, d.ZBQMC0) AS ZBQMC0
          FROM YK_YPKCXX k
          JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00
          LEFT JOIN BM_ZBQZD0 z ON z.ZBQNM0 = d.ZBQNM0) s;
