// The print forms of the ISO 20022 notification types: each is a stylesheet
// that shows a message of its family, and a stored notification is shown
// through its form from the database the real chain makes.

#include "../xmldocs/XmlDocsTestSupport.h"
#include "PreviewTestSupport.h"

#include "documents/iso/ISONotificationManager.h"
#include "documents/iso/XMLSerializer.h"
#include "documents/iso/XmlDomDocument.h"
#include "updatelib/ClosingSteps.h"
#include "updatelib/IsoPrintFormNames.h"
#include "updatelib/UpdateContext.h"
#include "unloaders/ISOSourceXML.h"
#include "xml/XslTransform.h"
#include "xml/docs/OrderLoader.h"
#include "xml/HtmlMeta.h"
#include "xml/preview/HtmlPrinting.h"
#include "xml/preview/PagePainter.h"
#include "xml/preview/PreviewEntries.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPrinter>
#include <QDir>
#include <QPageSize>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTextBrowser>
#include <QTimer>

#include <libxml/tree.h>

namespace {

// Every element without child elements gets the text "<name>-value", so the
// form's rows can be seen carrying the message's values.
void FillLeaves(xmlNodePtr node)
{
    // Only child elements count. An element that holds just text or a comment is still a leaf and
    // has its content replaced.
    bool hasElements = false;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            hasElements = true;
            FillLeaves(child);
        }
    }
    if (!hasElements) {
        // The element's own name makes the value recognisable on the page: BizMsgIdr gets
        // "BizMsgIdr-value", which the test below looks for.
        const QByteArray value = QByteArray(reinterpret_cast<const char*>(node->name)) + "-value";
        // The content is set after the loop over the children, since it replaces the child list.
        // libxml2 reads an ampersand here as the start of an entity reference, but an element name
        // cannot contain one.
        xmlNodeSetContent(node, reinterpret_cast<const xmlChar*>(value.constData()));
    }
}

// The message is created from the type's own class and serialized, so a new registered type is
// covered without a sample file; only the expected count at the end has to follow.
TEST(IsoPrintFormsTest, EveryFormIsAStylesheetShowingAMessageOfItsFamily)
{
    const IISONotificationManager& registry = TISONotificationManager::GetInstance();
    int forms = 0;
    for (const IISONotificationType* type : registry.GetTypes()) {
        // A type may have a version in one of the two schemas only; the other is skipped and not
        // counted.
        for (const int schemaId : {23, 24}) {
            const IISOMessageVersion* version = type->GetVersionBySchemaID(schemaId);
            if (!version)
                continue;
            const QString name = IsoPrintFormResourceName(type->GetID(), registry.GetSchemaByID(schemaId)->GetVersion());
            SCOPED_TRACE(name.toStdString());
            ++forms;
            const QByteArray form = LoadResourceBytes(QStringLiteral("printforms/") + name);
            // A placeholder is not a form, so the test stops here before it is handed to the
            // stylesheet constructor.
            ASSERT_FALSE(form.startsWith(kPrintFormPlaceholderMarker));
            const TXslStylesheet stylesheet{QString::fromUtf8(form)};

            // A message of the type's family as the serializer writes it, every value filled.
            std::unique_ptr<TOrmObject> message = version->GetMessageClass().CreateInstance();
            TXmlDomDocument source;
            TXMLSerializer(source).Serialize(*message);
            auto* doc = static_cast<xmlDocPtr>(source.Handle());
            ASSERT_NE(xmlDocGetRootElement(doc), nullptr);
            FillLeaves(xmlDocGetRootElement(doc));

            // The filled tree is transformed in place, while source, from which the pointer came,
            // is still in scope.
            const QString html = QString::fromUtf8(stylesheet.TransformToBytes(doc));
            EXPECT_TRUE(html.contains(type->GetDescription())) << type->GetDescription().toStdString();
            EXPECT_TRUE(html.contains(QStringLiteral("BizMsgIdr-value")));
            // The closing tag ties the filled value to the end of a table cell, so a value shown
            // elsewhere on the page does not count.
            EXPECT_TRUE(html.contains(QStringLiteral("-value</td>"))) << "no body row";
            const QStringList meta = HtmlMetaTable(html);
            EXPECT_FALSE(HtmlMetaLookup(meta, QStringLiteral("ORIENTATION")).isEmpty());
            // The margin is compared as text, so "0.40" or "0,4" in a form would fail although the
            // number is the same.
            EXPECT_EQ(HtmlMetaLookup(meta, QStringLiteral("MARGINTOP")), QStringLiteral("0.4"));
        }
    }
    // The count keeps the test from passing when the registry returns fewer types or versions than
    // expected. It changes whenever a type or a version in schema 23 or 24 is added or removed.
    EXPECT_EQ(forms, 70);
}

TEST(IsoPrintFormsTest, EveryFormsTablesStayInsideThePrintedWidth)
{
    // A bordered table that reaches the last column of the laid-out width has
    // its right border cut by the page's clip.
    const IISONotificationManager& registry = TISONotificationManager::GetInstance();
    for (const IISONotificationType* type : registry.GetTypes()) {
        const IISOMessageVersion* version = type->GetVersionBySchemaID(24);
        if (!version)
            continue;
        const QString name = IsoPrintFormResourceName(type->GetID(), registry.GetSchemaByID(24)->GetVersion());
        SCOPED_TRACE(name.toStdString());
        const TXslStylesheet stylesheet{QString::fromUtf8(LoadResourceBytes(QStringLiteral("printforms/") + name))};
        std::unique_ptr<TOrmObject> message = version->GetMessageClass().CreateInstance();
        TXmlDomDocument source;
        TXMLSerializer(source).Serialize(*message);
        auto* doc = static_cast<xmlDocPtr>(source.Handle());
        FillLeaves(xmlDocGetRootElement(doc));
        const QString html = QString::fromUtf8(stylesheet.TransformToBytes(doc));

        // Laid out as the printer lays it out: A4 in the form's orientation, within its own margins (inches).
        const QStringList meta = HtmlMetaTable(html);
        // Exact comparison is enough because the table holds its values in upper case. Any other
        // value is laid out as portrait.
        const bool landscape = HtmlMetaLookup(meta, QStringLiteral("ORIENTATION")) == QLatin1String("LANDSCAPE");
        const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
        // QPageSize gives A4 upright, about 595 by 842 points, so landscape takes the height as
        // its width.
        const double pageWidth = landscape ? a4.height() : a4.width();
        const double margins = HtmlMetaLookup(meta, QStringLiteral("MARGINLEFT")).toDouble() +
                               HtmlMetaLookup(meta, QStringLiteral("MARGINRIGHT")).toDouble();
        // The margins are in inches and a point is 1/72 inch. Side margins adding up to 1 inch
        // would leave 595 - 72 = 523 points of an upright page, which are then converted to
        // pixels.
        const int width = PointsToPixels(pageWidth - margins * 72);
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("Times New Roman")));
        document.setHtml(html);
        // Without a text width the document is not wrapped to the page, and the positions of the
        // tables would say nothing about the print.
        document.setTextWidth(width);
        int tables = 0;
        // Only frames directly under the root are visited, so a table nested in another table's
        // cell is neither measured nor counted.
        for (QTextFrame* frame : document.rootFrame()->childFrames()) {
            if (!qobject_cast<QTextTable*>(frame))
                continue;
            ++tables;
            // The right edge has to stay more than one pixel inside the width: at a width of 700
            // an edge at 699 already fails.
            EXPECT_LT(document.documentLayout()->frameBoundingRect(frame).right(), width - 1) << "table " << tables;
        }
        // With fewer tables the loop above would check less and still pass, so the number is fixed
        // as well.
        EXPECT_EQ(tables, 2);
    }
}

// Only the message number varies; the meeting id MTG-1 is constant, and the preview test looks for
// both on the page.
QString Notification(const QString& number)
{
    return QStringLiteral("<MeetingNotification>%1<Document><MtgNtfctn><Id><Id>N-1</Id></Id><Mtg><MtgId>MTG-1</MtgId>"
                          "<Tp>GMET</Tp></Mtg></MtgNtfctn></Document></MeetingNotification>")
        .arg(IsoAppHdr(QStringLiteral("NDC-ISO"), number));
}

class ISODocumentPreviewTest : public IsoSchemaXmlDocsTest
{
protected:
    void SetUp() override
    {
        IsoSchemaXmlDocsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
    }
    // The message takes the way of a received file, through the loader, and the id returned is the
    // one the preview is asked for.
    int StoreNotification(const QString& number)
    {
        const QString file = m_dir.write(QStringLiteral("in.xml"), Notification(number).toUtf8());
        return LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QStringLiteral("2SEEV012"));
    }
};

TEST_F(ISODocumentPreviewTest, StoredNotificationIsShownThroughTheFormTheChainLoaded)
{
    // The closing step of the chain put the type's form of format set 5.0 into its row.
    EXPECT_EQ(Bound(QStringLiteral("select rpt_template from rpt_templates where print_form_id = 212")).toByteArray(),
              LoadResourceBytes(QStringLiteral("printforms/PRINT_FORM_2SEEV012_XSD_V5")));
    const int doc = StoreNotification(QStringLiteral("BM-77"));
    const QString folder = m_dir.file(QStringLiteral("temp/PRINT/"));

    QString shown;
    QByteArray writtenXml;
    bool htmlWritten = false;
    // The preview call below blocks while its modal window is open, so the check must be queued
    // before it. The zero timer fires once the window's event loop runs, and closing the window
    // lets the call return.
    QTimer::singleShot(0, [&] {
        if (auto* form = dynamic_cast<TfrmHTMLPreview*>(QApplication::activeModalWidget())) {
            shown = form->Browser->toPlainText();
            // The files are looked at while the window is still open, since the HTML file is gone
            // after it closes.
            writtenXml = ReadFile(folder + QStringLiteral("~file.xml"));
            htmlWritten = QFile::exists(folder + QStringLiteral("~file.html"));
            form->close();
        }
    });
    ShowISODocumentPreview(QStringLiteral("2SEEV012"), doc, true);
    // The text stays empty if the timer found no preview window, so these checks also prove that
    // the window was shown.
    EXPECT_TRUE(shown.contains(QStringLiteral("BM-77")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Сообщение о собрании")));
    EXPECT_TRUE(shown.contains(QStringLiteral("MTG-1")));
    EXPECT_TRUE(writtenXml.contains("<BizMsgIdr>BM-77</BizMsgIdr>"));
    EXPECT_TRUE(htmlWritten);
    // The shown file goes with the window; the source stays.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("~file.html")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("~file.xml")));

    // The files written for the print are UTF-8 and a second preview gets a folder of its own.
    const TISOPreviewFiles files = WriteISOPreviewFiles(QStringLiteral("2SEEV012"), doc);
    // absolutePath() ends without a slash while folder has one, so it is added; otherwise the two
    // would differ even for the same folder.
    EXPECT_NE(QFileInfo(files.HtmlFileName).absolutePath() + QLatin1Char('/'), folder);
    EXPECT_TRUE(QFileInfo(files.HtmlFileName).fileName() == QStringLiteral("~file.html"));
    EXPECT_EQ(QString::fromUtf8(ReadFile(files.HtmlFileName)), files.Html);
    EXPECT_EQ(ReadHtmlOrientation(files.HtmlFileName), QStringLiteral("PORTRAIT"));
}

TEST_F(ISODocumentPreviewTest, WithoutTheModalFlagTheNotificationIsPrintedAtOnce)
{
    const int doc = StoreNotification(QStringLiteral("BM-78"));
    const QString pdf = m_dir.file(QStringLiteral("printed.pdf"));
    // The replacement factory sends the print to a PDF file. It refers to the local pdf by
    // reference, so the previous factory has to be put back before this test returns.
    const TPrinterFactory previous = SetPreviewPrinterFactory([&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });
    ShowISODocumentPreview(QStringLiteral("2SEEV012"), doc, false);
    SetPreviewPrinterFactory(previous);
    const QString text = PdfFlowText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("BM-78")));
    EXPECT_TRUE(text.contains(QStringLiteral("Сообщение о собрании")));
}

} // namespace
