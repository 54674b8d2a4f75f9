-- The research store's query views: the ordinary receipt and requisition query
-- rows with the medication number, the project and the observed disease kind of
-- each row (the number's disease kind, else the document's).  This file loads
-- after the ordinary query views it reads.

-- One row per research receipt line.
CREATE OR REPLACE VIEW VW_YK_YPRKCX_KY AS
SELECT a.*, m.BHID00, h.XMID00, h.GCBZID,
       concat(trim(n.QZ0000), trim(n.BH0000), trim(n.HZ0000)) AS YYBH00,
       p.XMMC00, COALESCE(ni.JBMC00, hi.JBMC00, m.GCBZMC) AS GCBZMC
  FROM VW_YK_YPRKCX a
  JOIN YK_YPRKMX m ON m.YPRKPC = a.YPRKPC
  JOIN YK_YPRKD0 h ON h.RKDH00 = a.RKDH00
  LEFT JOIN KY_YYBH00 n ON n.BHID00 = m.BHID00
  LEFT JOIN VW_KY_GCBZYP ni ON ni.GCBZID = n.GCBZID
  LEFT JOIN VW_KY_GCBZYP hi ON hi.GCBZID = h.GCBZID
  LEFT JOIN KY_XMBM00 p ON p.XMID00 = h.XMID00;

-- One row per research receipt note: a note of many numbers names none.
CREATE OR REPLACE VIEW VW_YK_RKZBCX_KY AS
SELECT a.*, h.XMID00, h.GCBZID, NULL::text AS YYBH00, p.XMMC00, hi.JBMC00 AS GCBZMC
  FROM VW_YK_RKZBCX a
  JOIN YK_YPRKD0 h ON h.RKDH00 = a.RKDH00
  LEFT JOIN VW_KY_GCBZYP hi ON hi.GCBZID = h.GCBZID
  LEFT JOIN KY_XMBM00 p ON p.XMID00 = h.XMID00;

-- One row per research requisition line.
CREATE OR REPLACE VIEW VW_YK_YPQLDCX_KY AS
SELECT a.*, l.BHID00, h.XMID00, h.GCBZID,
       concat(trim(n.QZ0000), trim(n.BH0000), trim(n.HZ0000)) AS YYBH00,
       p.XMMC00, COALESCE(ni.JBMC00, hi.JBMC00) AS GCBZMC
  FROM VW_YK_YPQLDCX a
  JOIN YK_YPQLMX l ON l.YPQLPC = a.YPQLPC
  JOIN YK_YPQLD0 h ON h.YPQLDH = a.YPQLDH
  LEFT JOIN KY_YYBH00 n ON n.BHID00 = l.BHID00
  LEFT JOIN VW_KY_GCBZYP ni ON ni.GCBZID = n.GCBZID
  LEFT JOIN VW_KY_GCBZYP hi ON hi.GCBZID = h.GCBZID
  LEFT JOIN KY_XMBM00 p ON p.XMID00 = h.XMID00;
