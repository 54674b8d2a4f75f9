#pragma once
// The ten one-table code dictionaries, each a member of the common dictionary screen.
#include "catalogue/codedictionary.h"

enum class CodeDictionary {
    Supplier,      // suppliers
    Pharmacology,  // pharmacology classes of a drug category
    Manufacturer,  // manufacturers
    StoragePlace,  // storage places of the current store
    Unit,          // units
    TenderPeriod,  // tender periods
    Attribute,     // special drug attributes
    StatisticType, // statistic types
    Category       // the default markup of the drug categories
};

// What the dictionary's screen shows and keeps.
DictionaryMember CodeDictionaryMember(CodeDictionary dictionary);

// One dictionary's screen: the common screen on that dictionary.
template <CodeDictionary D> class TCodeDictionaryScreen : public TfrmCodeDictionary
{
public:
    explicit TCodeDictionaryScreen(QWidget *parent = nullptr) : TfrmCodeDictionary(CodeDictionaryMember(D), parent) {}
};

using TfrmYK_GHDW = TCodeDictionaryScreen<CodeDictionary::Supplier>;
using TfrmYK_YPYLWH = TCodeDictionaryScreen<CodeDictionary::Pharmacology>;
using TfrmYK_SCCJ = TCodeDictionaryScreen<CodeDictionary::Manufacturer>;
using TfrmYK_CFWZ = TCodeDictionaryScreen<CodeDictionary::StoragePlace>;
using TfrmYK_DW = TCodeDictionaryScreen<CodeDictionary::Unit>;
using TfrmYK_ZBQWH = TCodeDictionaryScreen<CodeDictionary::TenderPeriod>;
using TfrmYK_YPSXWH = TCodeDictionaryScreen<CodeDictionary::Attribute>;
using TfrmYK_TJLXWH = TCodeDictionaryScreen<CodeDictionary::StatisticType>;
using TfrmYK_YPLBWH = TCodeDictionaryScreen<CodeDictionary::Category>;

// Dosage forms of a drug category, opened on the category the store's name points to.
class TfrmYK_YPJXWH : public TfrmCodeDictionary
{
    Q_OBJECT
public:
    explicit TfrmYK_YPJXWH(QWidget *parent = nullptr);
    // The category the store's name points to: western, patent, herbal.
    static int CategoryIndexForStore(const QString &storeName);
};
