/*
 * Logs import requests and plays the user's part in the transformation dialog, with the outcome
 * decided by what the test sets beforehand.
 */
#pragma once

#include "documents/ports/DocImportServices.h"
#include "ScopedPort.h"

#include <QFileInfo>
#include <QStringList>

// Records "DBF <file name>"; the transformation dialog answers the test's
// choice (cancelled when chosen is empty).
class FakeDocImportServices final : public ScopedPort<IDocImportServices, SetDocImportServices>
{
public:
    void ImportOrdersFromDBF(const QString& fileName) override { calls << QStringLiteral("DBF %1").arg(QFileInfo(fileName).fileName()); }
    bool ChooseTransformation(const QString& kindCode, QString& fileName, int& transformId) override
    {
        // Logged before the answer is written, so the entry shows the file name the caller passed
        // in.
        calls << QStringLiteral("ChooseTransformation %1 %2").arg(kindCode, fileName);
        // On cancel both reference arguments keep the caller's values.
        if (chosenFile.isEmpty())
            return false;
        fileName = chosenFile;
        transformId = chosenTransform;
        return true;
    }

    QString chosenFile;
    int chosenTransform = -1;
    QStringList calls;
};
