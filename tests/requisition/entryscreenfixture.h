#pragma once
// One outgoing entry screen on the demo hospital, and the ways the entry tests work it:
// shown and active, a drug handed over as its look-up does, a cell typed into, Enter
// on the quantity, a number opened from the number box.
#include "entryfixture.h"
#include "foundation/gridroutines.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "screenfixture.h"

#include <QApplication>

template <class Screen> class EntryScreenFixture
{
protected:
    EntryFixture f;
    Screen *screen = nullptr;

    YkQuery *lines() const { return screen->Lines; }

    void show()
    {
        screen = new Screen;
        screen->show();
        QApplication::setActiveWindow(screen);
        QVERIFY(QTest::qWaitForWindowActive(screen));
    }

    // Closes the screen without its questions, then stops the fixture.
    void closeAndFinish()
    {
        if (screen) {
            screen->EditMode = 0;
            delete screen;
            screen = nullptr;
        }
        f.finish();
    }

    // The drug as its look-up hands it over, filled into the current line.
    void pickDrug(int drug)
    {
        EntryFixture::choose(screen->IEdtYPMC, QStringLiteral("YPNM00=? AND YKBMBH=24"), {drug});
        screen->ApplyDrugPick();
    }

    bool type(int row, const QString &field, const QString &text)
    {
        lines()->SetRecNo(row);
        const QModelIndex cell = screen->DBGridEh1->model()->index(row, FindColumnIndex(screen->DBGridEh1, field));
        return screen->DBGridEh1->model()->setData(cell, text, Qt::EditRole);
    }

    // A new line after the current one, as Enter in the quantity column makes it.
    void enterOnQuantity()
    {
        screen->DBGridEh1->setSelectedIndex(FindColumnIndex(screen->DBGridEh1, QStringLiteral("QLSL00")));
        GridKeyDown(screen->DBGridEh1, Qt::Key_Return);
    }

    // An entered document of the store of that kind and state, to the department, with one
    // line of 4 of drug 1 carrying the remark (none when empty).
    QString enteredDocument(const QString &kind, int dest, const QString &state, const QString &remark = QString())
    {
        const QString no = f.db->adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKYPQLDH')")).toString().trimmed();
        f.db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH,YKBMBH,CKQXBH,CZYBH0,CKLXBH,QLZT00,QLRQ00,QLSJ00)"
                                   " VALUES (?,24,?,1002,?,?,'20240101','08:00:00')"),
                    {no, dest, kind, state});
        f.db->admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH,YPNM00,YPMC00,YPGG00,QLDW00,ZHL000,QLSL00,QLDJ00,"
                                   "GJDJ00,PFDJ00,BZ0000) SELECT ?,YPNM00,YPMC00,YPGG00,KCDW00,K2J000,4,LSJ000,GJJ000,"
                                   "PFJ000,? FROM BM_YD0000 WHERE YPNM00=1"),
                    {no, remark.isEmpty() ? QVariant() : QVariant(remark)});
        return no;
    }

    // After a refused save: the screen still editing, the heads and lines as they were.
    void checkNothingSaved(int heads, int lineRows)
    {
        QCOMPARE(screen->EditMode, 1);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0")), heads);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX")), lineRows);
    }

    void open(const QString &number)
    {
        screen->NumberBox->setText(number);
        screen->NumberBoxKeyDown(Qt::Key_Return);
    }
};
