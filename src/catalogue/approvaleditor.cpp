/*
 * Shows and saves one approval period for the patient in the global PatientInfo. The constructor
 * builds the controls, sets defaults and, when given a serial, loads that record over them. OK
 * turns the four editors into strings once and hands the same strings to periodAccepted and then
 * write, so what was checked is what is stored. PatientInfo is read again at that point, so it
 * must still hold the same patient.
 */
#include "catalogue/approvaleditor.h"

#include "catalogue/insuranceapproval.h"
#include "catalogue/patientinfo.h"
#include "foundation/basescreens.h"
#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/transaction.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Zero-padded with the largest unit first, so text in these forms sorts in time order. The string
// comparisons in periodAccepted and its SQL rely on that; H:mm would put 9:00 after 10:00.
const QString DateForm = QStringLiteral("yyyyMMdd");
const QString TimeForm = QStringLiteral("HH:mm:ss");

// Text that is not a whole number, the empty string included, becomes a typed null instead of 0,
// so an SQL equality test on it matches no row.
QVariant intOrNull(const QString &text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant(QMetaType(QMetaType::LongLong));
}

} // namespace

TfrmYK_BRYBMLSPBJ::TfrmYK_BRYBMLSPBJ(const QString &serial, QWidget *parent) : QDialog(parent), m_serial(serial)
{
    setObjectName(QStringLiteral("frmYK_BRYBMLSPBJ"));
    setWindowTitle(QStringLiteral("病人医保目录审批编辑"));
    ApplyFormDefaults(this);
    auto *layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(60);
    Memo1->setPlainText(
        QStringList{PatientInfo.BRXM00, PatientInfo.BRXB00, PatientInfo.BRNL00, PatientInfo.FBMC00}.join(
            QLatin1Char(' ')));
    layout->addWidget(Memo1);

    auto *grid = new QGridLayout;
    auto makeDate = [this](const char *name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        FitDateEdit(d);
        d->setCalendarPopup(true);
        return d;
    };
    auto makeTime = [this](const char *name) {
        auto *t = new QTimeEdit(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setDisplayFormat(TimeForm);
        return t;
    };
    StartDate = makeDate("StartDate");
    StartTime = makeTime("StartTime");
    EndDate = makeDate("EndDate");
    EndTime = makeTime("EndTime");
    grid->addWidget(new QLabel(QStringLiteral("起时间："), this), 0, 0);
    grid->addWidget(StartDate, 0, 1);
    grid->addWidget(StartTime, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("止时间："), this), 1, 0);
    grid->addWidget(EndDate, 1, 1);
    grid->addWidget(EndTime, 1, 2);
    layout->addLayout(grid);
    CHBSPJG = new QCheckBox(QStringLiteral("是否使用医保目录"), this);
    CHBSPJG->setObjectName(QStringLiteral("CHBSPJG"));
    layout->addWidget(CHBSPJG);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOK = new QPushButton(QStringLiteral("确定(&S)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnExit);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, [this] { RunHandler([this] { BtnOKClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });

    const QDate today = WorkstationNow().date();
    // The default period is the whole of today. It has to be set before the load below, which
    // overwrites it.
    StartDate->setDate(today);
    StartTime->setTime(QTime(0, 0, 0));
    EndDate->setDate(today);
    EndTime->setTime(QTime(23, 59, 59));
    if (m_serial.isEmpty())
        return;
    QSqlQuery q = His().exec(QStringLiteral("select KSSYRQ,KSSYSJ,JSSYRQ,JSSYSJ,SPJG00 from YK_YBMLSP where LSH000=?"),
                             {intOrNull(m_serial)});
    if (!q.next())
        return;
    // Text that does not parse gives an invalid date or time, which the Qt editors ignore, so that
    // field keeps its default.
    StartDate->setDate(QDate::fromString(q.value(0).toString().trimmed(), DateForm));
    StartTime->setTime(QTime::fromString(q.value(1).toString().trimmed(), TimeForm));
    EndDate->setDate(QDate::fromString(q.value(2).toString().trimmed(), DateForm));
    EndTime->setTime(QTime::fromString(q.value(3).toString().trimmed(), TimeForm));
    CHBSPJG->setChecked(q.value(4).toString().trimmed() == QStringLiteral("1"));
}

bool TfrmYK_BRYBMLSPBJ::periodAccepted(const QString &start, const QString &startTime, const QString &end,
                                       const QString &endTime)
{
    const QString wrongOrder = QStringLiteral("截止日期应比开始日期大!");
    if (end < start) {
        ShowWarning(wrongOrder);
        EndDate->setFocus();
        return false;
    }
    // Times matter only when both dates are equal: 18:00:00 to 08:00:00 passes if the end is a day
    // later, while equal times on one day are refused.
    if (end == start && endTime <= startTime) {
        ShowWarning(wrongOrder);
        EndTime->setFocus();
        return false;
    }
    // Both sides join date and time in the same layout, so one comparison covers both; an end
    // equal to the present second is refused.
    if (end + endTime <= WorkstationNow().toString(DateForm + TimeForm)) {
        ShowWarning(QStringLiteral("截止日期应应在当前日期后!"));
        EndTime->setFocus();
        return false;
    }
    // Two periods overlap when each starts no later than the other ends, bounds included: against
    // a record ending at 12:00:00, a start at 12:00:00 that day clashes and 12:00:01 does not. The
    // date-only conditions follow from the joined ones, so they drop no overlapping row. The
    // parameters must keep the order of the question marks.
    QString sql = QStringLiteral("select count(*) SL from YK_YBMLSP where BRID00=? and ZFRQ00='20991231' and MZZYBZ=? "
                                 "and KSSYRQ<=? and JSSYRQ>=? and KSSYRQ||KSSYSJ<=? and JSSYRQ||JSSYSJ>=?");
    QVariantList params{
        intOrNull(PatientInfo.BRID00), PatientInfo.MZZYBZ, end, start, end + endTime, start + startTime};
    // A changed record would otherwise clash with its own stored row. The condition is appended
    // last, so its value goes last too.
    if (!m_serial.isEmpty()) {
        sql += QStringLiteral(" and LSH000<>?");
        params << intOrNull(m_serial);
    }
    QSqlQuery q = His().exec(sql, params);
    if (q.next() && q.value(0).toInt() > 0) {
        ShowWarning(QStringLiteral("病人的有效审批记录，时间存在交叉，请修改!"));
        EndDate->setFocus();
        return false;
    }
    return true;
}

void TfrmYK_BRYBMLSPBJ::write(const QString &start, const QString &startTime, const QString &end,
                              const QString &endTime)
{
    // The members are filled by position, and several take plain strings, so a swapped pair would
    // still compile.
    const ApprovalTerms terms{
        start,         startTime,        end, endTime, CHBSPJG->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
        SessionDeptId, SessionEmployeeId};
    DbTransaction transaction;
    if (!m_serial.isEmpty())
        ChangeApproval(intOrNull(m_serial), terms, His());
    else
        AddApproval(PatientInfo, terms, His());
    transaction.commit();
}

void TfrmYK_BRYBMLSPBJ::BtnOKClick()
{
    const QString start = StartDate->date().toString(DateForm);
    const QString startTime = StartTime->time().toString(TimeForm);
    const QString end = EndDate->date().toString(DateForm);
    const QString endTime = EndTime->time().toString(TimeForm);
    if (!periodAccepted(start, startTime, end, endTime))
        return;
    // A DbError from the write leaves the dialog open with the input intact; accept is reached
    // only after the commit.
    try {
        write(start, startTime, end, endTime);
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    accept();
}

void TfrmYK_BRYBMLSPBJ::BtnExitClick()
{
    reject();
}
