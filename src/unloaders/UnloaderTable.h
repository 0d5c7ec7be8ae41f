#pragma once

#include "unloaders/UnloaderCollection.h"
#include "unloaders/UnloaderRegistration.h"

#include <QString>
#include <QVector>

#include <map>

// The program's registry of unloaders: 75 rows in a fixed order, the later
// row winning where two accept one key. The rows of formats built by other
// subsystems are hooks that those subsystems fill with their factories at
// start-up, before the registry is made: "RegisterFMQUnloaders" (rows 18-21),
// "RegisterRpzUnloaders" (rows 30-39), and single-row hooks named by their
// class (rows 15-17, 25, 26, 29, 48, 53, 60 and 72). A row whose class is not
// built or whose hook is not filled accepts nothing.

// The registration table, in registry order, with the factories of the classes
// this library builds.
const QVector<TUnloaderRegistration>& UnloaderRegistrationTable();

// The factories given to the hooks of a table.
class TUnloaderHooks
{
public:
    // The hook's factories, in the order of its rows. An unknown hook or a count
    // other than its number of rows raises EAssertionFailed.
    void Fill(const QString& hook, const QVector<TUnloaderFactory>& factories);
    // The table with the factories of the filled hooks put into their rows.
    QVector<TUnloaderRegistration> Apply(QVector<TUnloaderRegistration> table) const;

private:
    std::map<QString, QVector<TUnloaderFactory>> m_fills;
};

// Fills a hook of the program's registry (TUnloaderHooks::Fill); after the
// registry is made it raises EAssertionFailed.
void FillUnloaderHook(const QString& hook, const QVector<TUnloaderFactory>& factories);
// Makes the program's registry from the table and the filled hooks; once, any
// later call does nothing.
void RegisterUnloaders();
// The program's registry (RegisterUnloaders on first use).
const TUnloaderCollection& UnloaderCollection();
