// The loading of a received or imported XML file up to its schema check: the
// input is the file. It is parsed the way the document loader parses it (into
// memory of its own, short texts kept in their nodes) and the way every other
// reader parses a file, and the two must agree: both refuse it, or both read
// the same document. A document that was read goes through what the loader
// reads before it asks the database (its kind's version, the repository
// header) and is checked against a fixed schema, parsed as it is and through
// the validator of files, which may only be more lenient (it forgives line
// breaks around values). What may be refused raises Exception; anything else
// escaping, or a crash, is a finding.

#include "FuzzSupport.h"

#include "core/Exceptions.h"
#include "documents/lookups/Rpz2Messages.h"
#include "documents/transit/TranzitUtils.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLFileUtils.h"
#include "xml/XMLValidator.h"

#include <QBuffer>

#include <memory>

namespace {

// A small schema of an order: a header of typed values, a repeated block with
// an attribute, a choice, and a pattern.
const char kSchema[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="Batch">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="Documents_amount" type="xs:positiveInteger"/>
        <xs:element name="Document" maxOccurs="unbounded">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="ORDER_HEADER">
                <xs:complexType>
                  <xs:sequence>
                    <xs:element name="order_t_id" type="xs:string"/>
                    <xs:element name="doc_date" type="xs:date"/>
                    <xs:element name="amount" type="xs:decimal" minOccurs="0"/>
                    <xs:element name="code">
                      <xs:simpleType>
                        <xs:restriction base="xs:string"><xs:pattern value="[A-Z]{2}[0-9]{10}"/></xs:restriction>
                      </xs:simpleType>
                    </xs:element>
                  </xs:sequence>
                </xs:complexType>
              </xs:element>
              <xs:choice minOccurs="0" maxOccurs="unbounded">
                <xs:element name="row">
                  <xs:complexType>
                    <xs:simpleContent>
                      <xs:extension base="xs:string">
                        <xs:attribute name="n" type="xs:int" use="required"/>
                      </xs:extension>
                    </xs:simpleContent>
                  </xs:complexType>
                </xs:element>
                <xs:element name="note" type="xs:string"/>
              </xs:choice>
            </xs:sequence>
            <xs:attribute name="version" type="xs:string"/>
          </xs:complexType>
        </xs:element>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

const QString& SchemaFile()
{
    static const QString file = [] {
        const QString name = fuzz::ProcessFolder() + QStringLiteral("/order.xsd");
        fuzz::WriteFile(name, kSchema);
        return name;
    }();
    return file;
}

TXMLValidator& FileValidator()
{
    static const std::unique_ptr<TXMLValidator> validator = [] {
        QByteArray bytes(kSchema);
        QBuffer schema(&bytes);
        schema.open(QIODevice::ReadOnly);
        return std::make_unique<TXMLValidator>(QString(), schema);
    }();
    return *validator;
}

// What the loader reads of the document before it asks the database.
void ReadAsLoader(TXMLDocHelper& doc)
{
    QString version;
    try {
        DetectXmlDocVersion(doc, version);
    } catch (const Exception&) {
    }
    (void)GetRpz2FormatVersion(doc);
    (void)IsRpz2IncomingMessage(doc);
    QString id;
    QDateTime created;
    (void)GetRpz2MessageIdAndDate(doc, id, created);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = fuzz::ProcessFolder() + QStringLiteral("/doc.xml");
    fuzz::WriteFile(file, fuzz::Bytes(data, size));

    TXMLDocHelper loaded;
    loaded.SetValidateOnParse(false);
    loaded.SetOwnMemory(true);
    loaded.LoadFromFile(file, false);
    TXMLDocHelper plain;
    plain.SetValidateOnParse(false);
    plain.LoadFromFile(file, false);
    if (loaded.ParseError().ErrorCode != plain.ParseError().ErrorCode || !loaded.Root() != !plain.Root())
        fuzz::Fail(QStringLiteral("the loader and the other readers disagree whether the file is XML: %1 / %2")
                       .arg(loaded.ParseError().Reason, plain.ParseError().Reason));
    if (!loaded.Root())
        return 0;
    if (loaded.AsString() != plain.AsString())
        fuzz::Fail(QStringLiteral("the loader read another document than the other readers"));

    try {
        ReadAsLoader(loaded);
    } catch (const Exception&) {
        // A header value that does not read refuses the load.
    }
    QString root;
    QString version;
    try {
        ReadXMLRootAndVersion(file, root, version);
    } catch (const Exception&) {
    }

    const TXMLParseError parsedCheck = loaded.ValidateParsedAgainstExternalXSD(SchemaFile());
    bool fileAccepted = true;
    try {
        FileValidator().Validate(file);
    } catch (const EValidateErorr&) {
        fileAccepted = false;
    }
    if (parsedCheck.ErrorCode == 0 && !fileAccepted)
        fuzz::Fail(QStringLiteral("the validator of files refuses a document that conforms"));
    return 0;
}
