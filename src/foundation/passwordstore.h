#pragma once
// Where each kind of an employee's password lives: checking an old one and writing a
// new one, each by its hash (computed by the caller), inside the caller's transaction.
#include "foundation/db.h"

#include <QString>

enum class PasswordKind {
    Login,          // BM_YGBM00.YHKL00
    Second,         // BM_YGBM00.YHKL01
    Card,           // IC_YHXX00.ICKMM0 of every card of the employee; only a card in use is checked
    LoginConfirmed, // the login password, with the day it was confirmed (MMQRRQ)
};

// True when the hash is the employee's password of that kind.
bool PasswordMatches(PasswordKind kind, int employee, const QString &hash, SqlSession &db = His());
// Writes the hash as the employee's password of that kind.
void WritePassword(PasswordKind kind, int employee, const QString &hash, SqlSession &db = His());
