// The exchange formats with no journey of their own, through the program as
// InstallProgram() installs it: each format's file (the one its converter's
// own tests write, tests/fixtures/exchange_formats) is loaded through the main
// window's "Загрузить", becomes the current document of the category that
// lists its kind, is written back by the program's writer the same as it came
// in, and the written file conforms to the schema the document's descriptor
// (or its format version) names. Where the descriptor names none, the table
// says so and which schema describes the format, if any.
#include "ProgramWalkSupport.h"

#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "documents/lookups/DocFormatLookups.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QFile>

namespace {

struct TExchangeFormat
{
    const char* name;
    const char* file;
    // The kind of document the file becomes.
    const char* kind;
    // Whether a category lists the kind: the depository took the sale
    // agreements off the lists, so a loaded one is kept but listed nowhere.
    bool listed;
    // 0: checked against the schema the document's descriptor names. Else
    // its descriptor names none, and the file is checked against the schema
    // of this key that describes the format;
    // -1: no schema describes the format yet.
    int schemaKey;
    // Rows the installation's directories hold that the file names (none: "").
    const char* directory;
};

const TExchangeFormat kFormats[] = {
    {"SaleAgreement", "sale_agreement.xml", "TRANZIT", false, 0, ""},
    {"InstructionV02", "instruction_v02.xml", "TRANZIT", true, 0, ""},
    {"TreasuryStatement", "treasury_statement.xml", "TRANZIT", true, 0, ""},
    {"CreditLetter", "credit_letter.xml", "TRANZIT", true, 0, ""},
    {"Marking", "marking.xml", "TRANZIT", true, 0, ""},
    {"DealsInformation", "deals_info.xml", "TRANZIT", true, 0, ""},
    {"CA332", "ca332.xml", "ORDER", true, 0, ""},
    {"CA334", "ca334.xml", "ORDER", true, -1,
     "insert into persons (person_code, short_name) values ('T57D', 'Депозитарий'), ('T57C', 'Участник')"},
    {"Order18PAR", "order18par.xml", "ORDER", true, 0, ""},
};

class ExchangeFormatsInProgram : public ProgramWalk, public ::testing::WithParamInterface<TExchangeFormat>
{
protected:
    // The operation of the document's descriptor, as the category tree knows its kinds.
    QString OperationOf(int doc, const QString& kind)
    {
        const QString body = kind == QLatin1String("TRANZIT")
                                 ? QStringLiteral("tranzit_docs t join order_descriptors od on od.order_desc_id = "
                                                  "t.order_desc_id where t.is_current = 'Y' and t.doc_id = %1")
                                 : QStringLiteral("orders o join order_descriptors od on od.order_desc_id = "
                                                  "o.order_desc_id where o.doc_id = %1");
        return Scalar(QStringLiteral("select od.order_type_id from ") + body.arg(doc)).toString();
    }


    // The key of the schema the document's descriptor (or its format version) names; 0 for none.
    int NamedSchema(const TDocumentDescId& desc)
    {
        return Scalar(QStringLiteral("select coalesce(max(xml_schema_id), 0) from %1 where %2 = %3")
                          .arg(desc.UseDocVersion ? QStringLiteral("doc_versions") : QStringLiteral("order_descriptors"),
                               desc.UseDocVersion ? QStringLiteral("doc_version_id") : QStringLiteral("order_desc_id"))
                          .arg(desc.Id))
            .toInt();
    }

    // The file's text after its declaration, read in its code page.
    static QString Body(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QString text = AnsiToUnicode(f.readAll());
        const qsizetype end = text.indexOf(QLatin1String("?>"));
        return (end < 0 ? text : text.mid(end + 2)).trimmed();
    }
};

TEST_P(ExchangeFormatsInProgram, IsLoadedListedWrittenBackAndConformsToItsDescriptorsSchema)
{
    const TExchangeFormat& format = GetParam();
    QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/exchange_formats/") + QLatin1String(format.file));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly)) << fixture.fileName().toStdString();
    const QString file = Write(QLatin1String(format.file), fixture.readAll());
    if (*format.directory)
        Exec(QString::fromUtf8(format.directory));
    const int before = LastDocId();
    int loaded = 0;
    int category = 0;
    bool listed = false;
    QString written;
    QString verdict;
    int named = 0;
    Walk([&](TfrmMain& window) {
        // The settlement orders are on, as at a workstation that sends them.
        ParamStore()->SetPBNS(QStringLiteral("ENABLE_SUO"), QStringLiteral("yes"));
        dialogs.openFiles = {file};
        Trigger(window, "acLoadFromFile");
        loaded = LastDocId() > before ? LastDocId() : 0;
        if (!loaded)
            return;
        category = CategoryOf(QLatin1String(format.kind), OperationOf(loaded, QLatin1String(format.kind)));
        listed = ShowInList(window, loaded, category);
        written = m_folder->dir().file(QStringLiteral("written.xml"));
        DocToXMLFile(loaded, written, false, QStringLiteral("XML"));
        named = NamedSchema(GetDocumentDescId(loaded));
        try {
            if (format.schemaKey == 0)
                ValidateXMLFileAgainstSchema(written, GetDocumentDescId(loaded));
            else if (format.schemaKey > 0)
                CheckXMLFileAgainstXSD(written, GetXSDContainer().Get(format.schemaKey, true));
            verdict = QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            verdict = e.message();
        }
    });
    ASSERT_GT(loaded, 0) << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select doc_type from documents where doc_id = %1").arg(loaded)).toString(),
              QLatin1String(format.kind));
    EXPECT_EQ(category > 0, format.listed) << "category " << category;
    EXPECT_EQ(listed, format.listed);
    EXPECT_EQ(named > 0, format.schemaKey == 0) << "the descriptor's schema " << named;
    EXPECT_EQ(Body(written).toStdString(), Body(file).toStdString());
    EXPECT_EQ(verdict.toStdString(), "(valid)");
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachFormat, ExchangeFormatsInProgram, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<TExchangeFormat>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
