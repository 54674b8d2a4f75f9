#pragma once
// A long sum whose rows come in drug code order can show its first page early: the
// first drugs in that order (no code last, then by drug number) are summed on their own,
// from their own rows, and the rest after them, in one statement read in one snapshot.
// The statement is
//   WITH <FirstDrugsTable>, ... SELECT * FROM (<the head's sums, InFirstDrugs>) h
//   UNION ALL SELECT * FROM (<the rest's sums, AfterFirstDrugs>) t
// each part sorted by code, and gives rows before its last (read row by row).
#include <QString>

// How many drugs are summed apart for a first page of pageRows rows; 0 (no page) when
// everything is summed at once. More than the page: the server sends rows in blocks of
// 8 kB, and the page must leave it before the rest is summed.
int FirstDrugsCount(int pageRows);

// The common table "head": the first `count` drugs of BM_YD0000 d that the condition
// keeps (empty or starting with " AND"; the drugs any row of the sum can belong to).
QString FirstDrugsTable(const QString &condition, int count);

// " AND ...": the drug number column is one of the head's.
QString InFirstDrugs(const QString &drugColumn);

// " AND ...": the head is full (else it holds every drug) and the drug of the catalogue
// alias comes after the head's last.
QString AfterFirstDrugs(const QString &drugAlias, int count);
