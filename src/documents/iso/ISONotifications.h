#pragma once

#include "documents/iso/KVBDocuments.h"
#include "documents/iso/TableClasses.h"

#include "core/Exceptions.h"
#include "core/orm/CoreDBAttributes.h"
#include "core/orm/CoreSerializationAttributes.h"

#include <QDateTime>
#include <QString>

#include <memory>

// The common base of the ISO 20022 message objects: the business application
// header, the message over a header and a body, and the document object that
// binds a message to its stored document. A concrete message is its root
// element holding the header ("AppHdr") and the body ("Document"); its columns
// lie in the row of its document object, next to the key.

// The business application header; paths relative to "AppHdr". Its
// descendants declare the properties again only to give them a column or to
// keep them out of the row; the paths stay these.
class TISOMessageHeader : public TOrmObject
{
    ZELT_MAPPED_CLASS(TISOMessageHeader, TOrmObject)
public:
    QString Sender;
    QString Receiver;
    QString BizMsgIdr;
    QString MsgDefIdr;
    QString BizSvc;
    // The creation date-time as the XML gives it.
    QString CreDt;
    QString RelatedNotifyType;
    QString RelatedBizMsgIdr;

    // CreDt as the workstation's local time (invalid when empty); a text that is
    // no XML Schema dateTime raises EConvertError.
    QDateTime GetDateTime() const;
    // CreDt becomes the local moment in UTC ("...Z").
    void SetDateTime(const QDateTime& local);
};

// A message: its header and its body, owned.
class TISOMessage : public TOrmObject
{
    ZELT_MAPPED_CLASS(TISOMessage, TOrmObject)
public:
    virtual TISOMessageHeader* GetHeader() const = 0;
    virtual TOrmObject* GetBody() const = 0;
};

// A message over header class H and body class B, both made by AfterConstruction.
template <class H, class B>
class TISOMessageOf : public TISOMessage
{
public:
    using inherited = TISOMessage;
    using THeader = H;
    using TBody = B;

    void AfterConstruction() override
    {
        Header = std::make_unique<H>();
        Header->AfterConstruction();
        Body = std::make_unique<B>();
        Body->AfterConstruction();
    }
    TISOMessageHeader* GetHeader() const override { return Header.get(); }
    TOrmObject* GetBody() const override { return Body.get(); }

    static const TRttiClass& StaticClass()
    {
        static const TRttiClass info =
            TRttiClassOf<TISOMessageOf>(QStringLiteral("TISOMessage<%1,%2>").arg(H::StaticClass().Name, B::StaticClass().Name))
                .Property(QStringLiteral("Header"), &TISOMessageOf::Header)
                .Property(QStringLiteral("Body"), &TISOMessageOf::Body);
        return info;
    }
    const TRttiClass& ClassType() const override { return StaticClass(); }

    std::unique_ptr<H> Header;
    std::unique_ptr<B> Body;
};

// A concrete message class: a complex type (its columns lie in its document's
// row) whose element is named NodeName, required or not when read.
template <TClassName Name, class Message, TClassName NodeName, bool Required>
class TISOMessageClass : public Message
{
public:
    using inherited = Message;
    static const TRttiClass& StaticClass()
    {
        static const TRttiClass info = TRttiClassOf<TISOMessageClass>(QString::fromLatin1(Name.Text))
            .Attributes({ComplexTypeAttribute(), NodeNameAttribute(QString::fromUtf8(NodeName.Text), Required)});
        return info;
    }
    const TRttiClass& ClassType() const override { return StaticClass(); }
};

// A message bound to its stored document: ID is the key of the message's row.
class TISODocument : public TOrmObject
{
    ZELT_MAPPED_CLASS(TISODocument, TOrmObject)
public:
    qint64 ID = 0;

    // The stored document entity (nullptr until set or loaded).
    virtual TKVBStandardDocument* GetDocument() const = 0;
    // Takes the entity over; EAssertionFailed for an entity of another class
    // than the branch's.
    virtual void SetDocument(std::unique_ptr<TKVBStandardDocument> document) = 0;
    // The class of the entity the branch binds.
    virtual const TRttiClass& DocumentClass() const = 0;
    // The message, made by AfterConstruction.
    virtual TISOMessage* GetISOMessage() const = 0;
};

namespace isodetail {
[[noreturn]] void WrongDocumentClass(const TRttiClass& expected, const TOrmObject* given);
}

// The branch of a document object over message class T: the row's key column
// and the foreign key to the entity's table, and the entity's class D.
template <class D, class T, TClassName BranchName, TClassName KeyColumn, TClassName EntityTable>
class TISODocumentOf : public TISODocument
{
public:
    using inherited = TISODocument;
    using TMessage = T;
    using TEntity = D;

    void AfterConstruction() override
    {
        ISOMessage = std::make_unique<T>();
        ISOMessage->AfterConstruction();
    }
    D* GetDocument() const override { return Document.get(); }
    void SetDocument(std::unique_ptr<TKVBStandardDocument> document) override
    {
        if (document && !dynamic_cast<D*>(document.get()))
            isodetail::WrongDocumentClass(D::StaticClass(), document.get());
        Document.reset(static_cast<D*>(document.release()));
    }
    const TRttiClass& DocumentClass() const override { return D::StaticClass(); }
    T* GetISOMessage() const override { return ISOMessage.get(); }

    static const TRttiClass& StaticClass()
    {
        static const TRttiClass info =
            TRttiClassOf<TISODocumentOf>(QStringLiteral("%1<%2>").arg(QLatin1String(BranchName.Text), T::StaticClass().Name))
                .Property(QStringLiteral("ID"), &TISODocumentOf::ID,
                          {PrimaryKeyAttribute(QString::fromLatin1(KeyColumn.Text)),
                           ForeignKeyAttribute(QString::fromLatin1(EntityTable.Text), QString::fromLatin1(KeyColumn.Text))})
                .Property(QStringLiteral("Document"), &TISODocumentOf::Document)
                .Property(QStringLiteral("ISOMessage"), &TISODocumentOf::ISOMessage);
        return info;
    }
    const TRttiClass& ClassType() const override { return StaticClass(); }

    std::unique_ptr<D> Document;
    std::unique_ptr<T> ISOMessage;
};

// Transit messages: keyed by tranzit_doc_id, bound to a transit document version.
template <class T>
using TISOTranzitDocument = TISODocumentOf<TKVBTranzitDocument, T, "TISOTranzitDocument", "tranzit_doc_id", "tranzit_docs">;
// Order messages: keyed by doc_id, bound to an order.
template <class T>
using TISOOrderDocument = TISODocumentOf<TKVBOrderDocument, T, "TISOOrderDocument", "doc_id", "orders">;
// Report messages: keyed by doc_id, bound to a report.
template <class T>
using TISOReportDocument = TISODocumentOf<TKVBReportDocument, T, "TISOReportDocument", "doc_id", "reports">;

// A registered document class: a branch over its message, stored in Table.
template <TClassName Name, class Branch, TClassName Table>
class TISODocumentClass : public Branch
{
public:
    using inherited = Branch;
    static const TRttiClass& StaticClass()
    {
        static const TRttiClass info = TRttiClassOf<TISODocumentClass>(QString::fromLatin1(Name.Text))
            .Attributes({TableAttribute(QString::fromLatin1(Table.Text))});
        return info;
    }
    const TRttiClass& ClassType() const override { return StaticClass(); }
};
