#pragma once

#include "exchange/exporters/DocumentExporters.h"

// File documents: one package per document holding its stored file (relation
// FILES), named by the template of the document's order code.
class TFileExporter : public TDocExporter
{
public:
    using TDocExporter::TDocExporter;
    QString GetEDFFileName(int docId) override;

protected:
    void ExportDoc() override;
    // The relation of the document's one file.
    virtual QString FileRelation() const;
};

// FATCA transit documents (descriptor 611): one package per document holding
// its file of relation TRNZT_FILE, named by the template "PACKAGE".
class TFATCAExporter : public TFileExporter
{
public:
    using TFileExporter::TFileExporter;
    QString GetEDFFileName(int docId) override;

protected:
    QString FileRelation() const override;
};

// Transit documents: one package per document with its transit files and a
// new covering letter, or, for a received document being answered, its
// newest covering letter alone.
class TTranzitExporter : public TDocExporter
{
public:
    using TDocExporter::TDocExporter;
    QString GetEDFFileName(int) override { return QString(); }

protected:
    void ExportDoc() override;

private:
    TStoredFileList AnswerFiles(int docId, const QString& coveringLetter);
    TStoredFileList SendFiles(int docId, const QString& folder, const QString& coveringLetter);
};

// Repository documents: one package per document with what the repository
// processor restores.
class TRepozitExporter : public TDocExporter
{
public:
    using TDocExporter::TDocExporter;
    QString GetEDFFileName(int) override { return QString(); }

protected:
    void ExportDoc() override;
};

// A work folder of the temporary folder, named from the file type's
// template, removed with everything in it however the export ends.
class TExportWorkFolder
{
public:
    TExportWorkFolder(const QString& fileType, const QString& firstChar);
    ~TExportWorkFolder();
    TExportWorkFolder(const TExportWorkFolder&) = delete;
    TExportWorkFolder& operator=(const TExportWorkFolder&) = delete;
    // With a trailing "/".
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};
