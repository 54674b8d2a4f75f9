#pragma once
// Reading employee and patient cards: the reader configuration built at login from
// Login.INI, the walk over readers and card types, and the look-up of the card read
// in the card table (IC_YHXX00).
#include <QString>
#include <QStringList>

struct CardReaderSetup {
    int ReaderCount = 0;
    int ReaderPorts[4] = {1, 1, 1, 1};
    QString ReaderModels[4];
    QString ReaderCardTypeTexts[4];
    QStringList ReaderCardTypes[4]; // each ends with "END"
    QStringList CardTypeList;       // the working list, at most ten entries, ending with "END"
    int CurrentReader = 0;
    int CurrentPort = 1;
    QString CurrentModel;
};
CardReaderSetup &CardSetup();

inline QString CardNo;
inline QString CardInnerNo;
inline QString LoginKind;

// List readers of the Login.INI entries ("1;2;", "MW-RD-KW;ORBE-750;", "SLE4442,YB-ALL;SLE4442;").
void ParsePortList(const QString &text);
void SplitReaderList(const QString &text, QString (&out)[4]);
// Needs the database (IC_KLDM00) for the card types.
void ParseCardTypeLists(const QString &text);
// The whole configuration from the Login.INI values, with the site adjustments of the login.
void PrepareCardReaders();

bool ReadCardByType(const QString &mode, QString &cardType);
bool ReadCardRecord(const QString &mode, QString &cardNumber, int &employeeNo, int &state, QString &kmh,
                    QString &patientId);
// Mode "0" an employee card, "1" a patient card; true only for a valid card (state 1).
bool ReadCardLogin(const QString &mode, QString &cardNumber, int &employeeNo, QString &kmh, QString &patientId);
void ShowCardState(int state);
