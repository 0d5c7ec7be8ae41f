#pragma once

#include "documents/ports/XmlPreviews.h"
#include "ScopedPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

// Records each preview as "<call> <file name> <second file name> preview=<0|1>"
// with its footer, and keeps the files of the shown file's folder (name and
// content) as they were while it was shown.
class FakeXmlPreviews final : public ScopedPort<IXmlPreviews, SetXmlPreviews>
{
public:
    void ShowHTMLPreview(const QString& fileName, const QString& xslFileName, bool preview, const QString& footer,
                         const QString&, QObject* toolBar) override
    {
        Keep(fileName);
        this->footer = footer;
        this->toolBar = toolBar;
        calls << QStringLiteral("ShowHTMLPreview %1 %2 preview=%3")
                     .arg(QFileInfo(fileName).fileName(), QFileInfo(xslFileName).fileName())
                     .arg(preview);
    }
    void ShowHTMLFilePreview(const QString& fileName) override
    {
        Keep(fileName);
        calls << QStringLiteral("ShowHTMLFilePreview %1").arg(QFileInfo(fileName).fileName());
    }
    void CreateEmbeddedHTMLPreview(const QString& fileName, const QString& secondFile, QObject*) override
    {
        Keep(fileName);
        calls << QStringLiteral("CreateEmbeddedHTMLPreview %1 %2")
                     .arg(QFileInfo(fileName).fileName(), QFileInfo(secondFile).fileName());
    }
    void ShowISODocumentPreview(const QString& isoType, bool preview, int docId) override
    {
        calls << QStringLiteral("ShowISODocumentPreview %1 preview=%2 %3").arg(isoType).arg(preview).arg(docId);
    }

    QStringList calls;
    QString footer;
    QObject* toolBar = nullptr;
    // The shown file's folder while it was shown: file name to content.
    QHash<QString, QByteArray> files;

private:
    void Keep(const QString& fileName)
    {
        files.clear();
        const QDir folder = QFileInfo(fileName).absoluteDir();
        for (const QString& name : folder.entryList(QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                files.insert(name, file.readAll());
        }
    }
};
