// The registrars' exchange schemas as the library carries them: one set of
// blocks written alike into every format version's file, and the status
// processing advice as its reader takes it.
#include "TempDir.h"

#include "updatelib/UpdateContext.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The resources in the order of the format versions.
const char* const kResources[] = {
    "PARTADXSD",          "PARTADXSD_v1_1",        "PARTADXSD_v1_2",        "PARTADXSD_v2_0",
    "PARTADXSD_vFRD_07_01", "PARTADXSD_vFRD_11_01", "PARTADXSD_vFCDR_12_01", "PARTADXSD_vFCDR_12_02",
    "PARTADXSD_vFCDR_13_01", "PARTADXSD_vFCDR_2017_02",
};

// The names in kResources carry no folder, so "PARTADXSD" is loaded as "printforms/PARTADXSD". The
// bytes are decoded as UTF-8 because the patterns below search text, not bytes.
QString Schema(const char* resource)
{
    return QString::fromUtf8(LoadResourceBytes(QStringLiteral("printforms/") + QLatin1String(resource)));
}

// The named types of a schema with their text.
QMap<QString, QString> NamedTypes(const QString& schema)
{
    // The \1 makes the closing tag repeat the kind of the opening one, so an anonymous simpleType
    // inside a named complexType does not end the match early. The lazy .*? stops at the first
    // such closing tag, and the dot has to match line breaks because a type spans several lines. A
    // type without a name directly after its tag is not found.
    static const QRegularExpression type(
        QStringLiteral("<xs:(complexType|simpleType) name=\"(\\w+)\".*?</xs:\\1>"),
        QRegularExpression::DotMatchesEverythingOption);
    QMap<QString, QString> types;
    for (auto it = type.globalMatch(schema); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The whole block with its tags is kept as the value, so even a difference in indentation
        // makes two versions of a type count as different.
        types.insert(m.captured(2), m.captured(0));
    }
    return types;
}

// A block written differently in two versions is one the versions change;
// every other block is the same text wherever it is.
TEST(RegistrarSchemaFiles, TheVersionsDifferOnlyInTheBlocksTheyChange)
{
    // For each type name, the distinct texts seen so far. Equal texts collapse in the set, so a
    // size of 1 means that the type is the same in every version that has it, even if that is only
    // one version.
    QMap<QString, QSet<QString>> texts;
    for (const char* resource : kResources) {
        const QMap<QString, QString> types = NamedTypes(Schema(resource));
        // A schema in which no type is found would add nothing to the sets, and the comparison at
        // the end could hold without that version having been looked at.
        ASSERT_FALSE(types.isEmpty()) << resource;
        for (auto it = types.cbegin(); it != types.cend(); ++it)
            texts[it.key()].insert(it.value());
    }
    QStringList changed;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        if (it.value().size() > 1)
            changed << it.key();
    // QMap hands out its keys sorted, so the expected names stand in that order and not in the
    // order of the schemas. A type that begins or ceases to differ between versions has to be
    // added or removed here.
    EXPECT_EQ(changed.join(QLatin1Char(',')),
              QStringLiteral("AccountId,BlockType,ConfirmedTransaction,HolderId,Issuer,IssuerId,"
                             "RegDocType,RsBlockType,RsInformationIndicator,RsIssuer,RsShareholder,Transaction,Version"));
}

TEST(RegistrarSchemaFiles, EachVersionDeclaresTheRootsOfItsDocuments)
{
    // Roots are told from nested elements by layout alone: a line break, exactly two blanks, then
    // the element. Deeper elements are indented further and do not match, so reindenting a schema
    // file would change what this test finds.
    static const QRegularExpression root(QStringLiteral("\n  <xs:element name=\"(\\w+)\""));
    QStringList roots;
    for (const char* resource : kResources) {
        QStringList names;
        for (auto it = root.globalMatch(Schema(resource)); it.hasNext();)
            names << it.next().captured(1);
        // One line per version, such as "PARTADXSD:INSTRUCTION_TO_DELIVER REQUEST_FOR_STATEMENT".
        // The names keep the order of the file, so moving a root within its schema fails the test
        // too.
        roots << QLatin1String(resource) + QLatin1Char(':') + names.join(QLatin1Char(' '));
    }
    // The lists build on one another, and each added part begins with the blank that separates
    // names. The second edition of the instruction stands before the free format message, which is
    // why withSecondEdition starts from three and not from withMessage.
    const QString both = QStringLiteral("INSTRUCTION_TO_DELIVER REQUEST_FOR_STATEMENT");
    const QString three = both + QStringLiteral(" STATUS_PROCESSING_ADVICE");
    const QString withMessage = three + QStringLiteral(" FREE_FORMAT_MESSAGE_V02");
    const QString withSecondEdition = three + QStringLiteral(" INSTRUCTION_TO_DELIVER_V02 FREE_FORMAT_MESSAGE_V02");
    const QString list = QStringLiteral(" REGISTER_OF_SHAREHOLDERS");
    EXPECT_EQ(roots, (QStringList{
                         QStringLiteral("PARTADXSD:") + both,
                         QStringLiteral("PARTADXSD_v1_1:") + both,
                         QStringLiteral("PARTADXSD_v1_2:") + both,
                         QStringLiteral("PARTADXSD_v2_0:") + both + list,
                         QStringLiteral("PARTADXSD_vFRD_07_01:") + three + list,
                         QStringLiteral("PARTADXSD_vFRD_11_01:") + three + list,
                         QStringLiteral("PARTADXSD_vFCDR_12_01:") + withMessage + list,
                         QStringLiteral("PARTADXSD_vFCDR_12_02:") + withSecondEdition + list,
                         QStringLiteral("PARTADXSD_vFCDR_13_01:") + withSecondEdition + list,
                         QStringLiteral("PARTADXSD_vFCDR_2017_02:") + withSecondEdition,
                     }));
}

// An advice as its writer lays it out, with everything set.
const char kAdvice[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><STATUS_PROCESSING_ADVICE><version>FCDR_17_02</version>"
    "<header><doc_num>SPA-1</doc_num><doc_date><date>2024-05-17</date></doc_date><link><out_doc_num>OUT-1</out_doc_num>"
    "<in_doc_num>IN-1</in_doc_num><out_doc_date><date>2024-05-10</date></out_doc_date><in_reg_date><date>2024-05-11"
    "</date></in_reg_date></link></header><status><status_code>REJT</status_code><xtnded_status_code>Отказ"
    "</xtnded_status_code><status_datetime>2024-05-12T10:20:30</status_datetime></status><reason><reason_code>R01"
    "</reason_code><xtnded_reason_code>Нет подписи</xtnded_reason_code></reason><reason><reason_code>R02</reason_code>"
    "</reason><add_info>a &lt; b</add_info></STATUS_PROCESSING_ADVICE>";

// Each case makes one change to kAdvice and checks the result against the schema of the last
// format version. Several cases sit on a limit: a status code of 12 characters passes and one of
// 13 is refused, while an extended reason of 1000 characters is still accepted.
TEST(RegistrarSchemaFiles, TheStatusAdviceIsTakenAsItsReaderTakesIt)
{
    TempDir dir;
    // The check takes file paths, so the schema goes into the temporary directory as the very
    // bytes of the resource.
    const QString xsd = dir.write(QStringLiteral("advice.xsd"),
                                  LoadResourceBytes(QStringLiteral("printforms/PARTADXSD_vFCDR_2017_02")));
    const struct
    {
        const char* name;
        // A regular expression, not plain text. Left empty, the advice is checked as written.
        QString from;
        // May refer to groups of the pattern: "\2\1" puts the reasons before the status. An empty
        // text removes what was matched, so "only the version" takes out everything from the
        // header to the note.
        QString to;
        const char* element; // named by the fault; empty: valid
    } cases[] = {
        {"as written", {}, {}, ""},
        {"only the version", QStringLiteral("<header>.*</add_info>"), QString(), ""},
        {"a status time with a blank", QStringLiteral("T10:20:30"), QStringLiteral(" 10:20:30"), ""},
        {"link dates as date and time", QStringLiteral("<date>2024-05-10</date>"),
         QStringLiteral("<date>2024-05-10</date><datetime>2024-05-10 09:00:00</datetime>"), ""},
        {"a link date as date and time alone", QStringLiteral("<date>2024-05-11</date>"),
         QStringLiteral("<datetime>2024-05-11 09:00:00</datetime>"), ""},
        {"a 12-character status code", QStringLiteral("REJT"), QStringLiteral("REJT56789012"), ""},
        {"a 13-character status code", QStringLiteral("REJT"), QStringLiteral("REJT567890123"), "status_code"},
        {"a status time without seconds", QStringLiteral("T10:20:30"), QStringLiteral("T10:20"), "status_datetime"},
        {"a 255-character outgoing number", QStringLiteral("OUT-1"), QString(255, QLatin1Char('O')), "out_doc_num"},
        {"a 255-character reason", QStringLiteral(">R01<"), QLatin1Char('>') + QString(255, QLatin1Char('R')) +
         QLatin1Char('<'), "reason_code"},
        {"a long extended reason", QStringLiteral("Нет подписи"), QString(1000, QLatin1Char('x')), ""},
        {"a 255-character note", QStringLiteral("a &lt; b"), QString(255, QLatin1Char('n')), "add_info"},
        {"markup in the note", QStringLiteral("a &lt; b"), QStringLiteral("<b>b</b>"), "add_info"},
        {"another version", QStringLiteral("FCDR_17_02"), QStringLiteral("FCDR_13_01"), "version"},
        {"reasons before the status", QStringLiteral("(<status>.*</status>)(<reason>.*</reason>)"),
         QStringLiteral("\\2\\1"), "status"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = QString::fromUtf8(kAdvice);
        if (!c.from.isEmpty()) {
            // The dot does not match a line break here. Patterns such as "<header>.*</add_info>"
            // work because kAdvice is one single line, and its greedy second group takes both
            // reasons when they are moved.
            const QRegularExpression pattern(c.from);
            // A pattern that no longer matches would leave the advice unchanged, and a case
            // expected to be valid would then pass without testing anything.
            ASSERT_TRUE(text.contains(pattern));
            text.replace(pattern, c.to);
        }
        // This stays as it is unless the check throws, so "(valid)" stands for a check that raised
        // nothing. An exception of another type is not caught and fails the test.
        QString reason = QStringLiteral("(valid)");
        try {
            CheckXMLFileAgainstXSD(dir.write(QStringLiteral("advice%1.xml").arg(++n), text.toUtf8()), xsd);
        } catch (const EValidateErorr& e) {
            reason = e.Reason;
        }
        // Only the name of the element is looked for, so the wording of the fault may change. None
        // of the names used here occurs in "(valid)", so a file accepted by mistake fails its
        // case.
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

} // namespace
