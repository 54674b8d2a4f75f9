// Keystroke to filled hint list of the drug look-up on a catalogue of 30,000
// drugs, side by side with the bare SELECT of the same rows.
//
// Runs on a database copied from the test template (same environment as the
// tests: YK_TEST_PGHOST, YK_TEST_PGPORT, YK_TEST_TEMPLATE, YK_MAIN_PASSWORD_FILE).
// Prints medians and 95th percentiles in milliseconds; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/inputeditbde.h"
#include "testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>

namespace {

using namespace bench;

// Fills a drug table with generated products, puts one look-up edit on a form and types into it
// the way a user would, timing each keystroke. For each timed key a KeystrokeTimer is set up
// first, the character is sent, the event loop is drained, and the record step then stops the
// clock and runs the popup's current statement again, through QSqlQuery and through libpq. The
// samples gather in one Stats per kind of search and are reduced to medians and percentiles at the
// end. The catalogue has to be loaded before the typed texts are drawn from it, and a list has to
// stay open until its bare statement has been timed.
const int DrugCount = 30000;
// Texts per kind of search. Each also gives one counted sample per keystroke, so 60 is the n
// printed on every row.
const int Samples = 60;

// Syllables of real drug names, and the endings that make up a product.
const char *const Syllables[] = {
    "阿", "莫", "西", "林", "头", "孢", "克", "肟", "氨", "苄", "青", "霉", "素", "红", "环", "庆", "大",
    "罗", "沙", "星", "左", "氧", "氟", "甲", "硝", "唑", "替", "奥", "美", "拉", "兰", "索", "雷", "尼",
    "丁", "布", "洛", "芬", "对", "乙", "酰", "基", "酚", "地", "塞", "米", "松", "泼", "龙", "胰", "岛",
    "二", "双", "胍", "格", "列", "齐", "特", "辛", "伐", "他", "汀", "托", "普", "利", "缬", "坦", "硫",
    "酸", "氯", "吡", "雷", "硝", "苯", "平", "维", "生", "叶", "钙", "铁", "锌", "葡", "萄", "糖", "果",
    "黄", "芩", "连", "翘", "板", "蓝", "根", "丹", "参", "川", "芎", "当", "归", "银", "杏", "复", "方",
    "盐", "钠", "钾", "镁", "碳", "氢", "多", "巴", "胺", "肾", "上", "腺", "肝", "肽", "依", "诺", "肼"};
const char *const Forms[] = {"片", "胶囊", "注射液", "颗粒", "缓释片", "肠溶片", "口服液", "软膏", "滴眼液", "分散片"};
const char *const Units[] = {"盒", "瓶", "支", "袋", "板"};
const char *const Makers[] = {"北辰制药", "东岳集团", "青江源药业", "澄岭制药", "南湖制药", "白鹭山", "远山医药"};

// The record step appends to all four lists together, so equal indexes belong to the same
// keystroke and the size of one list stands for all.
struct Stats {
    QList<double> filled;  // keystroke to the rows being in the list
    QList<double> painted; // keystroke to the list painted on screen
    QList<double> bare;    // the bare SELECT of the same rows through QSqlQuery, all values read
    QList<double> floor;   // the same SELECT straight through libpq, all values read
};

// Nearest rank on a sorted copy, so the caller's samples keep their order. With 60 samples the
// median is index 30 (0.5 * 59 + 0.5) and the 95th percentile index 56 (56.55 cut down). An empty
// list gives 0.
double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype i = qBound<qsizetype>(0, qsizetype(p * double(v.size() - 1) + 0.5), v.size() - 1);
    return v.at(i);
}

QString literal(const QVariant &v)
{
    // Integers go in bare, so 24 stays 24. Anything else becomes a quoted literal whose type
    // PostgreSQL takes from the context, with inner quotes doubled: a'b turns into 'a''b'.
    if (v.typeId() == QMetaType::Int)
        return v.toString();
    return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The look-up's own statement as one plain SELECT with its values written in.
QString bareSql(const LookupStatement &st)
{
    QString sql;
    qsizetype p = 0;
    // Takes the parameters strictly in order, one for each question mark, so YKBMBH=? with 24
    // becomes YKBMBH=24. The statement may therefore use the question mark only as a placeholder,
    // not inside a quoted text or as an operator.
    for (const QChar c : st.sql) {
        if (c == QLatin1Char('?'))
            sql += literal(st.params.value(p++));
        else
            sql += c;
    }
    return sql;
}

PGconn *pgconn()
{
    // The driver's handle is a QVariant holding a PGconn pointer, so constData() points at that
    // pointer and needs one more dereference. The connection still belongs to Qt and must not be
    // finished here.
    const QVariant h = QSqlDatabase::database(TfrmDB::HisName).driver()->handle();
    return *static_cast<PGconn *const *>(h.constData());
}

// The bare SELECT straight through libpq: the floor of any client.
double timeFloor(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    QElapsedTimer t;
    t.start();
    // PQexec returns only once the whole result is in client memory, so the loop below adds no
    // network time. A failing statement does not get this far, because timeBare has already run
    // the same text and stops the program on an error.
    PGresult *res = PQexec(pgconn(), text.constData());
    int n = 0;
    for (int r = 0; r < PQntuples(res); ++r)
        for (int c = 0; c < PQnfields(res); ++c)
            n += PQgetlength(res, r, c) >= 0;
    // The caller owns the result and has to free it; the freeing falls inside the measured time.
    PQclear(res);
    return ms(t);
}

// Runs the bare SELECT of what the list shows now and reads every value.
QPair<double, double> timeBare(TInputEditBDE *edit)
{
    // Asks the popup for the statement of its present state, so this must run while the typed text
    // is still in the list. Building the text stays outside the clock.
    const LookupStatement st = edit->popup()->BuildPopupSql();
    const QString sql = bareSql(st);
    QElapsedTimer t;
    t.start();
    QSqlQuery q(QSqlDatabase::database(TfrmDB::HisName));
    // The rows are read once from first to last, so the query need not support scrolling back.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        qFatal("bare select failed: %s", qPrintable(q.lastError().text()));
    const int columns = q.record().count();
    int n = 0;
    while (q.next())
        for (int i = 0; i < columns; ++i)
            n += q.value(i).isValid();
    const double elapsed = ms(t);
    // No value read means no row came back, and the time would then describe an empty search; the
    // run goes on with a warning.
    if (n == 0)
        qWarning("bare select found nothing: %s", qPrintable(sql));
    // First the QSqlQuery time, then the libpq time, in the order the record step unpacks them.
    return {elapsed, timeFloor(sql)};
}

// Needs both conditions, since a popup can be visible before its rows arrive. After two seconds it
// gives up without an error and the caller carries on.
void waitForList(TfrmdisplayinputBDE *popup)
{
    QElapsedTimer guard;
    guard.start();
    while (!(popup->isVisible() && popup->Rows->rowCount() > 0) && guard.elapsed() < 2000)
        QCoreApplication::processEvents();
}

// ASCII characters go as key clicks. A Chinese character has no key of its own, so it arrives as
// the commit text of an input method, as it would from a real one.
void typeInto(QWidget *w, QChar c)
{
    if (c.unicode() < 128) {
        QTest::keyClick(w, c.toLatin1());
    } else {
        QInputMethodEvent e;
        e.setCommitString(QString(c));
        QCoreApplication::sendEvent(w, &e);
    }
}

// Brings the edit back to empty and focused, so that no sample starts with the text or the picked
// values of the one before. Events are drained after Escape, so the popup has reacted before the
// edit is cleared.
void closeList(TInputEditBDE *edit)
{
    QTest::keyClick(edit->popup()->EditInput, Qt::Key_Escape);
    QCoreApplication::processEvents();
    edit->clear();
    edit->SelectedValues.clear();
    edit->setFocus();
    QCoreApplication::processEvents();
}

// The last two columns are ratios of medians, not medians of ratios, and print 0.00 when the
// divisor is zero. The field widths match the heading printed in main, so change both together.
void printRow(const char *name, const Stats &s)
{
    const double fm = percentile(s.filled, 0.5), bm = percentile(s.bare, 0.5), lm = percentile(s.floor, 0.5);
    std::printf("%-28s %3lld %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %6.2f %6.2f\n", name,
                static_cast<long long>(s.filled.size()), fm, percentile(s.filled, 0.95), percentile(s.painted, 0.5),
                percentile(s.painted, 0.95), bm, percentile(s.bare, 0.95), lm, percentile(s.floor, 0.95),
                bm > 0 ? fm / bm : 0.0, lm > 0 ? fm / lm : 0.0);
}

// Times one keystroke: to the moment the list holds its new rows, and to the list painted.
struct KeystrokeTimer {
    QElapsedTimer clock;
    // Stays -1 until the rows are replaced. If they are replaced more than once during a
    // keystroke, the last time wins.
    double filledAt = -1;
    explicit KeystrokeTimer(TfrmdisplayinputBDE *popup)
    {
        // The lambda holds this and the connection has no receiver object to end it, so the
        // destructor must disconnect or a later refill would write into a dead timer. For the same
        // reason the timer must not be copied. The clock starts after connecting, which keeps that
        // cost out.
        conn = QObject::connect(popup->Rows, &TLookupRowsModel::rowsReplaced, [this] { filledAt = ms(clock); });
        clock.start();
    }
    ~KeystrokeTimer() { QObject::disconnect(conn); }
    QMetaObject::Connection conn;
};

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is built, which reads it; a platform chosen by the user is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TestDb db;
    db.connectMain();

    // The catalogue: names from real drug-name syllables, initials from the database's own functions.
    QRandomGenerator rng(20240611);
    // The fixed seed makes every run generate the same names. The same generator later picks the
    // drugs to type, so an extra draw in this loop changes those too.
    QStringList names;
    for (int i = 0; i < DrugCount; ++i) {
        QString name;
        // Two to four syllables of one character each, plus an ending of one to three, give names
        // of three to seven characters.
        const int n = 2 + int(rng.bounded(3));
        for (int k = 0; k < n; ++k)
            name += QString::fromUtf8(Syllables[rng.bounded(int(std::size(Syllables)))]);
        name += QString::fromUtf8(Forms[rng.bounded(int(std::size(Forms)))]);
        names << name;
    }
    QStringList units, makers;
    for (int i = 0; i < DrugCount; ++i) {
        units << QString::fromUtf8(Units[i % std::size(Units)]);
        makers << QString::fromUtf8(Makers[i % std::size(Makers)]);
    }
    QElapsedTimer load;
    load.start();
    // The three lists travel as newline-joined texts and are paired again by position, so they
    // must be equally long and hold no newline inside an entry. Positions start at 1: the first
    // drug gets code Y000001, size 2mg*7, and prices 1.85 and 1.5. The 24 written to YKBMBH is the
    // value the look-up filters on below.
    db.admin(
        QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, PYSM00, WBSM00, YPGG00, KCDW00, SCCJZW, "
                       "LSJ000, GJJ000) "
                       "SELECT n.ord, 24, 'Y' || lpad(n.ord::text, 6, '0'), n.name, SF_YJ_GETPYSM(n.name), "
                       "SF_YJ_GETWBSM(n.name), (n.ord % 50 + 1) || 'mg*' || (n.ord % 24 + 6), u.unit, m.maker, "
                       "(n.ord % 300) + 0.85, (n.ord % 300) + 0.5 "
                       "FROM unnest(string_to_array(?, E'\\n')) WITH ORDINALITY AS n(name, ord) "
                       "JOIN unnest(string_to_array(?, E'\\n')) WITH ORDINALITY AS u(unit, ord) ON u.ord = n.ord "
                       "JOIN unnest(string_to_array(?, E'\\n')) WITH ORDINALITY AS m(maker, ord) ON m.ord = n.ord"),
        {names.join(QLatin1Char('\n')), units.join(QLatin1Char('\n')), makers.join(QLatin1Char('\n'))});
    // As autovacuum would: the trigram index's own statistics come from VACUUM.
    db.admin(QStringLiteral("VACUUM ANALYZE BM_YD0000"));
    std::printf("catalogue: %d drugs generated in %.1f s\n", DrugCount, double(load.elapsed()) / 1000.0);

    // The drug look-up of the receipt lines, on the catalogue table.
    QWidget form;
    auto *edit = new TInputEditBDE(&form);
    edit->setGeometry(10, 10, 160, 22);
    TQueryOption o;
    o.TableName = QStringLiteral("BM_YD0000");
    // Must agree with the list that follows, which has four entries per field: column, heading, a
    // number and a 是 or 否 mark. Its 40 strings make 10 fields.
    o.FieldNumber = 10;
    o.FieldList =
        QStringList{"YPMC00", "药品名称", "150",    "是",     "YPGG00", "规格", "80",     "是",   "YPBM00", "编码",
                    "60",     "是",       "PYSM00", "拼音",   "60",     "是",   "WBSM00", "五笔", "60",     "否",
                    "YPNM00", "内码",     "40",     "否",     "KCDW00", "单位", "40",     "是",   "LSJ000", "零售价",
                    "60",     "是",       "GJJ000", "购进价", "60",     "是",   "SCCJZW", "厂家", "100",    "是"};
    o.InputFieldBM = QStringLiteral("YPBM00");
    o.InputFieldMC = QStringLiteral("YPMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    o.FilterStr = QStringLiteral("YKBMBH=?");
    o.FilterParams = {24};
    o.RecordNumber = 30;
    edit->setQueryOption(o);
    edit->setDataBaseName(TfrmDB::HisName);
    edit->setDispWinWidth(590);
    form.resize(400, 300);
    form.show();
    QApplication::setActiveWindow(&form);
    // Keyboard focus depends on an active window, so this waits before the edit takes the focus.
    if (!QTest::qWaitForWindowActive(&form))
        qWarning("the form did not become active");
    edit->setFocus();
    TfrmdisplayinputBDE *popup = edit->popup();

    // Typed texts drawn from the catalogue itself, so every one finds rows.
    QList<QString> pinyin, nameHeads, nameMiddles;
    {
        QSqlQuery q(QSqlDatabase::database(TfrmDB::HisName));
        // The fixed order makes a drawn index mean the same drug in every run, and lower case lets
        // the letters be typed as plain keys.
        q.exec(QStringLiteral("SELECT lower(PYSM00), YPMC00 FROM BM_YD0000 ORDER BY YPNM00"));
        QList<QPair<QString, QString>> all;
        while (q.next())
            all.append({q.value(0).toString(), q.value(1).toString()});
        // The three lists grow together, so checking one is enough.
        while (nameMiddles.size() < Samples) {
            const auto &d = all.at(rng.bounded(int(all.size())));
            // At five characters or more, the three taken from the second onwards leave at least
            // one on either side, so the fragment is neither the start nor the end of the name.
            // 阿莫西林片 gives the head 阿莫 and the middle 莫西林.
            if (d.second.size() < 5)
                continue;
            pinyin << d.first.left(3);
            nameHeads << d.second.left(2);
            nameMiddles << d.second.mid(1, 3);
        }
    }

    // Indexed by the characters typed so far less one: py[2] is the third letter, middle[1] the
    // second character.
    Stats py[3], head[2], middle[3];
    auto record = [&](Stats &s, const KeystrokeTimer &k, bool keep) {
        // Read before anything else, or the two bare runs would count as painting time. The caller
        // must have drained the events already.
        const double painted = ms(k.clock);
        const auto [bare, floor] = timeBare(edit);
        // The warm-up round leaves only here, after the bare statements have run, so they are
        // warmed as well.
        if (!keep)
            return;
        s.filled << k.filledAt;
        s.painted << painted;
        s.bare << bare;
        s.floor << floor;
    };
    // The first round warms the caches of the server and of the fonts and is not counted.
    for (int round = 0; round < 2; ++round) {
        const bool keep = round == 1;
        for (int i = 0; i < Samples; ++i) {
            edit->setInputFieldIndex(svPYM);
            edit->setPPFX(pvXHPP);
            const QString &text = pinyin.at(i);
            for (int k = 0; k < text.size(); ++k) {
                KeystrokeTimer timer(popup);
                // The first letter goes into the edit itself and opens the list, so its time
                // includes the opening; later letters go to the popup's own input.
                if (k == 0) {
                    typeInto(edit, text.at(0));
                    waitForList(popup);
                } else {
                    typeInto(popup->EditInput, text.at(k));
                }
                QCoreApplication::processEvents();
                record(py[k], timer, keep);
            }
            closeList(edit);

            for (int contains = 0; contains < 2; ++contains) {
                edit->setInputFieldIndex(svMC);
                edit->setPPFX(contains ? pvQHPP : pvXHPP);
                // The space opens the list before any timer exists, so the name searches, unlike
                // the first pinyin letter, do not include the opening.
                QTest::keyClick(edit, Qt::Key_Space);
                waitForList(popup);
                QCoreApplication::processEvents();
                const QString &frag = contains ? nameMiddles.at(i) : nameHeads.at(i);
                for (int k = 0; k < frag.size(); ++k) {
                    KeystrokeTimer timer(popup);
                    // No wait for the list here: it is already open with rows, so waitForList
                    // would return at once. The new rows are expected by the time the events are
                    // drained.
                    typeInto(popup->EditInput, frag.at(k));
                    QCoreApplication::processEvents();
                    // One character "contains" matches a large share of the rows; not a search anyone makes.
                    if (contains && k == 0)
                        continue;
                    record(contains ? middle[k] : head[k], timer, keep);
                }
                closeList(edit);
            }
        }
    }

    std::printf("\nkeystroke to hint list, ms. filled: the rows are in the list; painted: the list is drawn;\n"
                "bare: the same SELECT through QSqlQuery; libpq: through libpq alone; ratios: filled / bare, filled "
                "/ libpq\n");
    std::printf("%-28s %3s %7s %7s %7s %7s %7s %7s %7s %7s %6s %6s\n", "", "n", "filled", "p95", "painted", "p95",
                "bare", "p95", "libpq", "p95", "/bare", "/libpq");
    const QList<QPair<const char *, const Stats *>> rows = {
        {"pinyin prefix, 1 letter", &py[0]},        {"pinyin prefix, 2 letters", &py[1]},
        {"pinyin prefix, 3 letters", &py[2]},       {"name prefix, 1 character", &head[0]},
        {"name prefix, 2 characters", &head[1]},    {"name contains, 2 characters", &middle[1]},
        {"name contains, 3 characters", &middle[2]}};
    // Points into rows, which is constant and lives to the end of main, so it stays valid after
    // the loop.
    const QPair<const char *, const Stats *> *worst = nullptr;
    double worstRatio = 0;
    for (const auto &r : rows) {
        printRow(r.first, *r.second);
        const double bare = percentile(r.second->bare, 0.5);
        const double ratio = bare > 0 ? percentile(r.second->filled, 0.5) / bare : 0.0;
        // The first row is taken whatever its ratio, so worst is set even if every ratio is 0.
        if (!worst || ratio > worstRatio) {
            worst = &r;
            worstRatio = ratio;
        }
    }
    std::printf("\ntarget: filled median under 50 ms and within 2x of the bare SELECT\n");
    std::printf("slowest against its bare SELECT: %s, filled %.2f ms, bare %.2f ms, ratio %.2f\n", worst->first,
                percentile(worst->second->filled, 0.5), percentile(worst->second->bare, 0.5), worstRatio);
    return 0;
}
