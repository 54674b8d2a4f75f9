-- An integrated report of the demo hospital: the receipt lines, optionally of one
-- receipt note, with the quantities summed.
INSERT INTO BB_MBLX00 (MBLX00, MBMC00, MBBH00) VALUES (1, '入库报表', 1);

INSERT INTO BB_FR3BB0 (BBID00, BBNAME, MBLX00, BBBH00, ZT0000, SQLLX0, BBDATA) VALUES
 (1, '入库明细', 1, 1, '0', 0, convert_to($fr3$<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="3.19">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
    <TfrxReportTitle Name="ReportTitle1" Height="50" Top="10">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="700" Height="24" Font.Height="-16"
        Text="入库明细 单号:[参数dataset.&#34;DH&#34;] 制表:[参数dataset.&#34;员工姓名&#34;]"/>
    </TfrxReportTitle>
    <TfrxPageHeader Name="PageHeader1" Height="24" Top="70">
      <TfrxMemoView Name="Head1" Left="0" Top="0" Width="160" Height="22" Text="入库单号"/>
      <TfrxMemoView Name="Head2" Left="160" Top="0" Width="300" Height="22" Text="药品名称"/>
      <TfrxMemoView Name="Head3" Left="460" Top="0" Width="100" Height="22" Text="数量"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="MasterData1" Height="22" Top="100" DataSetName="主数据Dataset">
      <TfrxMemoView Name="Memo2" Left="0" Top="0" Width="160" Height="22" Text="[主数据Dataset.&#34;RKDH00&#34;]"/>
      <TfrxMemoView Name="Memo3" Left="160" Top="0" Width="300" Height="22" Text="[主数据Dataset.&#34;YPMC00&#34;]"/>
      <TfrxMemoView Name="Memo4" Left="460" Top="0" Width="100" Height="22" Text="[主数据Dataset.&#34;RKSL00&#34;]"/>
    </TfrxMasterData>
    <TfrxReportSummary Name="ReportSummary1" Height="22" Top="140">
      <TfrxMemoView Name="Memo5" Left="0" Top="0" Width="560" Height="22"
        Text="合计数量:[SUM(&#60;主数据Dataset.&#34;RKSL00&#34;&#62;,MasterData1)]"/>
    </TfrxReportSummary>
  </TfrxReportPage>
</TfrxReport>
$fr3$, 'UTF8'));

INSERT INTO BB_CSMX00 (BBID00, XH0000, WBXH00, CSMC00, CSWBMC, CSBJLX, CSZLX0, CSZSQL, SFXTCS, SFBT00) VALUES
 (1, 1, 1, 'DH', '入库单号', 1, 1, NULL, '0', 'N');

INSERT INTO BB_SQL000 (BBID00, XH0000, SQL000) VALUES
 (1, 1, 'SELECT RKDH00, YPMC00, RKSL00 FROM YK_YPRKMX WHERE (:DH::text IS NULL OR RKDH00 = :DH::text)'),
 (1, 2, ' ORDER BY RKDH00, YPMC00');

INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC, BZ0000) VALUES ('0', '0@1', 'REPORT', '入库明细', '1');

-- The administrator and the store keeper may run it.
INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('0', 'YKADMIN', '0@1'), ('0', 'YKKG', '0@1');
