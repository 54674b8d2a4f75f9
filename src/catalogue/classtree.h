#pragma once
// The rows of a class tree kept in a table where each row names its parent: the
// self-defined clinical-pathway classes (LJ_YPFL00) and the insurance pharmacology
// classes (BM_YBYLZD). Reading, adding, changing, deleting and reordering a class,
// each write in one transaction.
#include <QList>
#include <QString>

enum class ClassTreeKind { Pathway, Insurance };

// The texts a tree node carries for its class.
struct TRFlData {
    QString Id;
    QString Name;
    QString SortNo;
    QString Pinyin;
    QString Wubi;
    QString Level;
    QString ParentId;
    QString Fourth; // code of a pathway class, remark of an insurance class
    QString Extra;  // valid flag of an insurance class, lower classes of a pathway class
    // Whether the user typed the initials (PYSMSR, WBSMSR); those he did not type the
    // database draws as it writes the row.
    bool PinyinTyped = false;
    bool WubiTyped = false;
};

struct ClassTreeRow {
    TRFlData Data;
    QString Caption;
};

// Pinyin initials of a text, followed by "||" and the wubi initials when asked.
QString GetPinyinWubiCode(const QString &text, bool withWubi);
// The next value of one of the program's sequences, as text.
QString GetSequenceNextVal(const QString &sequenceName);

class ClassTreeTable
{
public:
    // classKind: the SFYP00 of the pathway classes kept ("Y" drugs).
    explicit ClassTreeTable(ClassTreeKind kind, QString classKind = QStringLiteral("Y"));

    ClassTreeKind Kind() const { return m_kind; }
    // Every class in the order the tree is built: by level, then sort number.
    QList<ClassTreeRow> Load(bool withChildren = false) const;
    // One more than the largest sort number under the parent; 1 when it has no class.
    int NextSortNumber(const QString &parentId) const;
    // Writes the record: a new class when adding (its id is then filled in), else the
    // class of its id. Returns the user's words when the class is refused, else empty.
    QString Save(TRFlData &record, bool adding) const;
    // Deletes a class without lower classes or members. Returns the refusal, or empty.
    QString Delete(const QString &id) const;
    // Exchanges the sort number with the neighbour of the same level, before (up) or
    // after it. Returns the refusal, or empty.
    QString Move(const QString &id, const QString &level, bool up) const;

private:
    QString table() const;
    QString idColumn() const;
    QString parentColumn() const;
    QString kindFilter() const;

    ClassTreeKind m_kind;
    QString m_classKind;
};

inline const QString HasChildrenText = QStringLiteral("必须先删除子节点，再删除父节点！");
inline const QString HasMembersText = QStringLiteral("该分类下还有药品，不能删除！");
inline const QString HasGrantsText = QStringLiteral("该分类已对应特殊病种，不能删除！");
inline const QString CodeTakenText = QStringLiteral("编号已存在！");
inline const QString ParentGoneText = QStringLiteral("上级分类已被删除，请刷新！");
