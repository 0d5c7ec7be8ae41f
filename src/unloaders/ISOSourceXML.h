#pragma once

#include <QString>

#include <memory>

class IXMLValidator;
class TXMLDocHelper;
class TXmlDomDocument;

// The ISO 20022 documents of the notification registry's types between their
// XML and their stored form: a received file becomes the stored object graph
// of its document and, for an order, the stored source file that is written
// out, previewed and printed again. Every operation runs on the calling
// thread's connection and takes part in the caller's transaction.

// The source file kind of the type's documents: "SRC_XML" for orders (a
// doc_file row of that relation), "TRNZT_FILE" for transit documents (the
// "TRZT_PRM" file of the current version), empty for any other kind. A type
// the registry does not know raises EAssertionFailed.
QString GetISOSourceFileKind(const QString& OrderTypeId);

// Reads the XML into the message of the type's current-schema version and
// stores it for the document (an order's doc_id, a transit version's
// tranzit_doc_id); an order's XML is also stored as file "DOC.XML" of type
// "RPZT_PRM", packed, linked with relation "SRC_XML"; a meeting instruction
// (CA041 .. CA043) also gets its list of instructions, rights holders, address
// lines and votes as rows in place of those it had. A document without its
// descriptor row raises "Не найден документ (id = <id>) для сообщения ISO
// <type>" and stores nothing, so that a load never commits a document
// without its body.
void LoadISONotificationFromXML(const QString& OrderTypeId, TXMLDocHelper& XMLDoc, int Id);

// Writes the document's stored source file to the file, unpacked (the first
// entry of a packed one, nothing when it has none). The source is found
// first: none raises "Не найден файл документа <id>". The file is written
// under a temporary name and put in place when complete, so any failure
// leaves an existing file as it was.
void SaveISODocFileToXML(const QString& OrderTypeId, const QString& FileName, int DocId);

// The document's stored source file of the kind, unpacked and parsed.
std::unique_ptr<TXmlDomDocument> LoadISODocFileToDOM(const QString& SourceFileKind, int DocId);

// The XSL print form of the document's message version, parsed.
std::unique_ptr<TXmlDomDocument> LoadISOPrintForm(const QString& OrderTypeId, int DocId);

// Checks the file against the schema of the registry's current schema set;
// raises the validator's EValidateErorr. The validator is built on the first
// call of the process (once, whichever threads call first) and kept.
void ValidateISOFile(const QString& FileName);

// The shared validator as it stands (nullptr before the first check), and a
// way for tests to forget it; not for the program.
const IXMLValidator* ISOFileValidatorForTest();
void ResetISOFileValidatorForTest();
