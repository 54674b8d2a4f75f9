#pragma once
// The ten one-table code dictionaries, each a member of the common dictionary screen.
#include "catalogue/codedictionary.h"

// Suppliers.
class TfrmYK_GHDW : public TfrmCodeDictionary
{
    Q_OBJECT
public:
    explicit TfrmYK_GHDW(QWidget *parent = nullptr);
};

// Pharmacology classes of a drug category.
class TfrmYK_YPYLWH : public TfrmCodeDictionary
{
    Q_OBJECT
public:
    explicit TfrmYK_YPYLWH(QWidget *parent = nullptr);
};

// Dosage forms of a drug category.
class TfrmYK_YPJXWH : public TfrmCodeDictionary
{
    Q_OBJECT
public:
    explicit TfrmYK_YPJXWH(QWidget *parent = nullptr);
    // The category the store's name points to: western, patent, herbal.
    static int CategoryIndexForStore(const QString &storeName);
};

// Manufacturers.
class TfrmYK_SCCJ : public TfrmCodeDictionary
{
    Q_OBJECT
public:
    explicit TfrmYK_SCCJ(QWidget *parent = nullptr);
};

// Storage places of the current store.
class TfrmYK_CFWZ : public TfrmCodeDictionary
{
    Q_OBJECT
public:
    explicit TfrmYK_CFWZ(QWidget *parent = nullptr);
};

// Units.
class TfrmYK_DW : public TfrmCodeDictionary
{
    Q_OBJECT
public:
    explicit TfrmYK_DW(QWidget *parent = nullptr);
};

// Tender periods.
class TfrmYK_ZBQWH : public TfrmCodeDictionary
{
    Q_OBJECT
public:
    explicit TfrmYK_ZBQWH(QWidget *parent = nullptr);
};

// Special drug attributes.
class TfrmYK_YPSXWH : public TfrmCodeDictionary
{
    Q_OBJECT
public:
    explicit TfrmYK_YPSXWH(QWidget *parent = nullptr);
};

// Statistic types.
class TfrmYK_TJLXWH : public TfrmCodeDictionary
{
    Q_OBJECT
public:
    explicit TfrmYK_TJLXWH(QWidget *parent = nullptr);
};

// The default markup of the drug categories.
class TfrmYK_YPLBWH : public TfrmCodeDictionary
{
    Q_OBJECT
public:
    explicit TfrmYK_YPLBWH(QWidget *parent = nullptr);
};
