#pragma once

// Envelopes of the wrapped document/literal form: a request's Body holds one
// element named after the operation (qualified by the service namespace)
// whose unqualified children are the parameters in order; an answer's Body
// holds the element <operation>Response whose child "return" carries the
// result's fields as unqualified children. An attachment parameter or field
// is an empty element whose "href" names the attachment ("cid:" + id).

#include "exchange/web/SoapMime.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// One parameter of a call: a text (integers are written as their decimal
// text) or an attachment.
struct TSoapParam {
    QByteArray Name;
    QString Text;
    bool IsAttachment = false;
    QByteArray Attachment;
};

// A call of an operation of the service.
struct TSoapCall {
    QByteArray Operation;
    QList<TSoapParam> Params;
};

// The fields of a result, by element name.
struct TSoapResult {
    QMap<QByteArray, QString> Fields;
    QMap<QByteArray, QByteArray> Attachments;

    QString Text(const QByteArray& name) const { return Fields.value(name); }
    int Integer(const QByteArray& name) const { return Fields.value(name).trimmed().toInt(); }
    QByteArray Attachment(const QByteArray& name) const { return Attachments.value(name); }
};

// The request envelope of the call (UTF-8, prefix "SOAP-ENV"); its attachment
// parameters are added to attachments under ids of their own.
QByteArray WriteRequestEnvelope(const TSoapCall& call, QList<TSoapAttachment>& attachments);

// Reads the answer to an operation. A fault raises the exception registered
// for its detail (SoapFaultRaiser), else ERemotableException with the fault
// string; an envelope without a Body or result raises ESOAPDomConvertError.
TSoapResult ReadResponseEnvelope(const QByteArray& envelope, const QList<TSoapAttachment>& attachments);
