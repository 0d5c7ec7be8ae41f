/*
 * Runs TXMLValidator over small files in a temporary folder, with the schemas handed over as
 * in-memory streams. A file that passes is recognised by ErrorOf giving "(no error)", a failing
 * one by the message or the fields of EValidateErorr. The tests pin down a two-step validation: a
 * file that fails is tried again with the line breaks around its values trimmed, and when that
 * fails too, the fault of the first attempt is the one reported. Further tests combine schemas of
 * two namespaces and refuse schemas that cannot be compiled.
 */
#include "ErrorOf.h"
#include "TempDir.h"
#include "XmlTestSupport.h"

#include "xml/LoadExceptions.h"
#include "xml/XMLValidator.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// The code is an xs:string, which keeps its white space, so a line break around ABC breaks the
// pattern; xs:decimal collapses white space and accepts it. The strict wildcard demands a
// declaration for an element of urn:notes, so such an element passes once the schema of that
// namespace is known.
const QByteArray CodeSchema = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="doc">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="code">
          <xs:simpleType>
            <xs:restriction base="xs:string"><xs:pattern value="[A-Z]{3}"/></xs:restriction>
          </xs:simpleType>
        </xs:element>
        <xs:element name="amount" type="xs:decimal"/>
        <xs:any namespace="urn:notes" processContents="strict" minOccurs="0"/>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>)";

// A note is a plain string and therefore cannot hold child elements, which the nested case below
// relies on.
const QByteArray NotesSchema = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
    targetNamespace="urn:notes" elementFormDefault="qualified">
  <xs:element name="note" type="xs:string"/>
</xs:schema>)";

// A validator of the schema (no target namespace) given as a stream.
std::unique_ptr<TXMLValidator> ValidatorOf(const QByteArray& schema, const QString& targetNamespace = QString())
{
    // The stream ends with this function, so the constructor must have read the schema by the time
    // it returns.
    QBuffer stream;
    stream.setData(schema);
    stream.open(QIODevice::ReadOnly);
    return std::make_unique<TXMLValidator>(targetNamespace, stream);
}

// Adds a further schema to a validator that may already have been used; this stream too ends with
// the call.
void AddSchema(IXMLValidator& validator, const QString& targetNamespace, const QByteArray& schema)
{
    QBuffer stream;
    stream.setData(schema);
    stream.open(QIODevice::ReadOnly);
    validator.AddSchema(targetNamespace, stream);
}

class XMLValidator : public ::testing::Test
{
protected:
    // Numbers the files (doc1.xml, doc2.xml), so that several files of one test do not overwrite
    // one another.
    QString File(const QByteArray& text) { return m_dir.write(QStringLiteral("doc%1.xml").arg(++m_files), text); }

    TempDir m_dir;
    int m_files = 0;
};

TEST_F(XMLValidator, AConformingFilePasses)
{
    EXPECT_EQ(ErrorOf([&] { ValidatorOf(CodeSchema)->Validate(File("<doc><code>ABC</code><amount>1.5</amount></doc>")); }),
              QStringLiteral("(no error)"));
}

TEST_F(XMLValidator, ValuesWithLineBreaksAroundThemPassOnTheSecondAttempt)
{
    // The code's value fails the pattern with its line breaks and passes as ABC once they are
    // trimmed.
    const QString file = File("<doc>\n<code>\n  ABC\n</code>\n<amount>1.5\n</amount>\n</doc>\n");
    EXPECT_EQ(ErrorOf([&] { ValidatorOf(CodeSchema)->Validate(file); }), QStringLiteral("(no error)"));
    // blanks alone around a value are no line break: the value fails
    EXPECT_NE(ErrorOf([&] { ValidatorOf(CodeSchema)->Validate(File("<doc><code> ABC</code><amount>1</amount></doc>")); }),
              QStringLiteral("(no error)"));
}

TEST_F(XMLValidator, AFaultIsReportedWithTheLineOfTheFirstAttemptAndItsElement)
{
    // the code's line break makes the first fault; trimmed, the amount still fails
    const QString file = File("<?xml version=\"1.0\"?>\n<doc>\n  <code>ABC\n</code>\n  <amount>12x</amount>\n</doc>\n");
    try {
        ValidatorOf(CodeSchema)->Validate(file);
        // Without this a validator that accepted the file would let the test pass, as the checks
        // stand in the handler.
        FAIL() << "no error";
    } catch (const EValidateErorr& e) {
        EXPECT_EQ(e.Line, 3);
        EXPECT_EQ(e.Position, 3);
        EXPECT_EQ(e.Element, QStringLiteral("code"));
        EXPECT_TRUE(e.Reason.contains(QStringLiteral("'code'"))) << e.Reason.toStdString();
        EXPECT_EQ(e.message(), QStringLiteral("Документ не прошел проверку на соответствие формату.\r\n"
                                              "Строка: 3; Символ: 3; Ошибка: %1")
                                   .arg(e.Reason));
    }
    const QString amount = File("<doc>\n<code>ABC</code>\n<amount>12x</amount></doc>");
    const QString message = ErrorOf<EValidateErorr>([&] { ValidatorOf(CodeSchema)->Validate(amount); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Документ не прошел проверку на соответствие формату.\r\nСтрока: 3; "
                                                  "Символ: 1; Ошибка: Element 'amount'")))
        << message.toStdString();
}

TEST_F(XMLValidator, AFileThatIsNotWellFormedFailsWithItsParseError)
{
    const QString message =
        ErrorOf<EValidateErorr>([&] { ValidatorOf(CodeSchema)->Validate(File("<doc>\n<code>ABC</doc>")); });
    EXPECT_TRUE(message.contains(QStringLiteral("Строка: 2;"))) << message.toStdString();
    // A file that cannot be opened raises the same exception type with the same opening text, so
    // callers need one handler for both.
    EXPECT_TRUE(ErrorOf<EValidateErorr>([&] { ValidatorOf(CodeSchema)->Validate(m_dir.file("missing.xml")); })
                    .startsWith(QStringLiteral("Документ не прошел проверку на соответствие формату.")));
}

TEST_F(XMLValidator, SchemasOfSeveralNamespacesValidateOneFile)
{
    const QString file = File("<doc><code>ABC</code><amount>2</amount><n:note xmlns:n=\"urn:notes\">x</n:note></doc>");
    auto validator = ValidatorOf(CodeSchema);
    // The strict wildcard finds no declaration for note yet, so the file fails and the message
    // names the element.
    EXPECT_TRUE(ErrorOf<EValidateErorr>([&] { validator->Validate(file); }).contains(QStringLiteral("note")));
    // Adding a schema after a validation has run takes effect on the next one.
    AddSchema(*validator, QStringLiteral("urn:notes"), NotesSchema);
    EXPECT_EQ(ErrorOf([&] { validator->Validate(file); }), QStringLiteral("(no error)"));
    // The inner note breaks the string type of the outer one. Its failure shows that the added
    // schema is applied to the content and that the element is not merely let through.
    const QString nested = File("<doc><code>ABC</code><amount>2</amount>"
                                "<n:note xmlns:n=\"urn:notes\"><n:note/></n:note></doc>");
    EXPECT_NE(ErrorOf([&] { validator->Validate(nested); }), QStringLiteral("(no error)"));

    // the same with the namespaced schema given first
    auto reversed = ValidatorOf(NotesSchema, QStringLiteral("urn:notes"));
    // An empty namespace name stands for the schema without a target namespace, so the order in
    // which the two are added must not matter.
    AddSchema(*reversed, QString(), CodeSchema);
    EXPECT_EQ(ErrorOf([&] { reversed->Validate(file); }), QStringLiteral("(no error)"));
}

TEST_F(XMLValidator, ASchemaThatDoesNotCompileIsRefusedAndTheOthersStay)
{
    // This schema is well-formed XML, but a top-level xs:element needs a name, so it fails when
    // compiled.
    EXPECT_THROW(ValidatorOf("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element/></xs:schema>"),
                 EXMLParse);
    auto validator = ValidatorOf(CodeSchema);
    // This text does not even parse. The refused schema must leave the validator as it was, so the
    // file below still passes against CodeSchema.
    EXPECT_THROW(AddSchema(*validator, QStringLiteral("urn:notes"), "<not a schema"), EXMLParse);
    EXPECT_EQ(ErrorOf([&] { validator->Validate(File("<doc><code>ABC</code><amount>1</amount></doc>")); }),
              QStringLiteral("(no error)"));
}

} // namespace
