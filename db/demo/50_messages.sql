-- Published messages of the demo hospital: a notice for every system and a message
-- for the central store, both valid for a year from the set-up.
INSERT INTO XT_XTXX00 (XH0000, XTDM00, XXXZ00, TITLE0, XXNR00, XXNR01, FOOTER, CZYKS0, CZYBH0, CZRQ00, YXQ000, JSKSBH)
VALUES
 (1, '-1', '1', '关于月末结账的通知', '本月二十八日起各药房停止领药申请，请提前安排。',
  '<p>结账期间<b>暂停</b>入库与出库确认。</p>', '药剂科', 24, 1001,
  to_char(current_date, 'YYYYMMDD'), to_char(current_date + 365, 'YYYYMMDD'), ''),
 (2, '3', '0', '效期提醒', '库房有三个批次将在九十天内过期，请及时处理。', NULL, '药剂科', 24, 1001,
  to_char(current_date, 'YYYYMMDD'), to_char(current_date + 365, 'YYYYMMDD'), '24');
