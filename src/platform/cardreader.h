#pragma once
// The employee and patient card reader. The program asks it for the card number and
// the card's inner number of one card type on one reader; 0 is success, 23 and above
// mean that a card of that type is not on the reader (the next type may be tried).
//
// Workstations read through a device file: a text file that the reader's driver (or a
// person testing, or a test) fills with the card on the reader, one line each:
//     type=SLE4442
//     number=...
//     inner=...
// A missing file is a reader without a card.
#include <QString>
#include <memory>

class CardReader
{
public:
    virtual ~CardReader() = default;
    virtual int ReadCard(const QString &mode, int port, const QString &model, const QString &cardType, QString &number,
                         QString &innerNumber) = 0;
    virtual QString ErrorString(int code, const QString &model, const QString &cardType) = 0;
};

enum CardReadCode { CardReadOk = 0, CardReaderMissing = 1, CardTypeNotRead = 23, CardNotRead = 24 };

class FileCardReader : public CardReader
{
public:
    explicit FileCardReader(QString path) : m_path(std::move(path)) {}
    int ReadCard(const QString &mode, int port, const QString &model, const QString &cardType, QString &number,
                 QString &innerNumber) override;
    QString ErrorString(int code, const QString &model, const QString &cardType) override;

private:
    QString m_path;
};

// The installed reader (a file device by default); tests and sites install their own.
void InstallCardReader(std::unique_ptr<CardReader> reader);
CardReader *InstalledCardReader();
