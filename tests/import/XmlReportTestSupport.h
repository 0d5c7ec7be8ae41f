#pragma once

// What the tests of the XML report importers share: a depository message as
// its "repxml.xml" (an application header AppHdr and a Document, each in its
// ISO 20022 namespace, inside a wrapping document element), the ZIP package
// that carries it, and its passage through a receive run whose registry is
// the program's.

#include "ImportTestSupport.h"

#include "import/DocumentImporters.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The application header of a message; an empty value leaves its element out.
struct TIsoHeader {
    QString root = QStringLiteral("Message");
    QString form = QStringLiteral("AC024");
    QString messageId = QStringLiteral("MSG-0001");
    QString from = QStringLiteral("NDC000000000");
    QString to = QStringLiteral("MC0000100000");
    QString definition = QStringLiteral("acmt.024.001.02");
    QString created = QStringLiteral("2026-12-10T10:20:30Z");
    QString relatedForm;
    QString relatedId;
};

// The namespace of the head and of a document's messages as the depository writes them.
inline const char* const kIsoHeadNamespace = "urn:iso:std:iso:20022:tech:xsd:head.001.001.01";
inline const char* const kIsoDocumentNamespace = "urn:iso:std:iso:20022:tech:xsd:acmt.024.001.02";

// The "repxml.xml" text: the root element holding AppHdr (its namespace the
// default of the header) and <Document> with the body's XML (the default
// namespace of the document's own).
QByteArray IsoReportXml(const TIsoHeader& header, const QString& documentBody,
                        const QString& documentNamespace = QLatin1String(kIsoDocumentNamespace));

class XmlReportTest : public ImporterTest
{
protected:
    void SetUp() override;

    // A ZIP archive of the entries in order (file written into the folder of
    // received files under the name); answers its path.
    QString ZipPackage(const QList<QPair<QString, QByteArray>>& entries,
                       const QString& name = QStringLiteral("report.zip"));
    // The archive of one "repxml.xml" holding the text.
    QString ReportPackage(const QByteArray& repxml, const QString& name = QStringLiteral("report.zip"))
    {
        return ZipPackage({{QStringLiteral("repxml.xml"), repxml}}, name);
    }
    // The class name of the importer the program's registry chooses for the files.
    static QString ChosenImporter(TFileList& files);
    // The archive received through the channel's run as a package the
    // depository signed and encrypted (the program's registry imports it);
    // answers the run's log (the channel's marks and log are the run's own).
    QString ReceiveArchive(const QString& archive);
    // The newest document of the kind and number; 0 when none.
    int NewestDocument(const QString& docType, const QString& docNum) const;
    // An order of the type (its descriptor made when missing) under the
    // number in the status, with a counterparty's document id when given.
    int OrderOfType(const QString& orderType, const QString& docNum, const QString& status,
                    const QString& counterpartyDocId = QString());

    TempDir temp;
};
