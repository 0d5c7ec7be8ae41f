#pragma once

// Covering letters written as the depository writes them, for the tests that
// build transit packages.

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// One DOC of a covering letter.
struct TLetterDoc {
    explicit TLetterDoc(QString fileName, QString docType = QStringLiteral("TRZT_FILE"), QString attributes = QString(),
                        QString elements = QString(), QString original = QStringLiteral("orig.txt"))
        : FileName(std::move(fileName)), DocType(std::move(docType)), Attributes(std::move(attributes)),
          Elements(std::move(elements)), Original(std::move(original))
    {
    }
    QString FileName;
    QString DocType;
    QString Attributes; // e.g. ENCRYPTED="YES" CONTR_DOC_ID="7"
    QString Elements;   // further children, e.g. <IDENT_CODE>1200</IDENT_CODE>
    QString Original;
};

// A covering letter; every part may be changed by a test.
struct TLetter {
    QString Root = QStringLiteral("COVERING_LETTER");
    QString Transit = QStringLiteral("YES");
    QString State = QStringLiteral("KVB_TO_RECIP");
    QString Type = QStringLiteral("KVB0STND");
    QString Sender = QStringLiteral("MC0001200000"); // null: no code element
    QString Recipient = QStringLiteral("OWN000000001");
    QString Mail = QStringLiteral("<MAIL Mail_type=\"EMAIL\">own@example.org</MAIL>");
    QString LetterId = QStringLiteral("{A1}");
    QString Conversation = QStringLiteral("CONV-1");
    QString ContrLetterId = QStringLiteral("OUT-17");
    QString KvbChecking;   // the depository's findings (empty: none)
    QString Marks;         // further SERVICE_MARKS children
    QString Tail;          // further root children
    bool WithKvbChecking = true;
    QList<TLetterDoc> Docs = {TLetterDoc{QStringLiteral("data.txt")}};

    QByteArray Xml() const;
};

// The DATETIME pair of a date-time as letters carry it.
inline QString LetterDateTime(const QString& date, const QString& time = QStringLiteral("10:11:12"))
{
    return QStringLiteral("<DATETIME><DATE>%1</DATE><TIME>%2</TIME></DATETIME>").arg(date, time);
}

inline QByteArray TLetter::Xml() const
{
    QString docs;
    for (const TLetterDoc& doc : Docs)
        docs += QStringLiteral("<DOC %1><FILE_NAME>%2</FILE_NAME><DOC_TYPE>%3</DOC_TYPE>"
                               "<ORIGINAL_FILE_NAME>%4</ORIGINAL_FILE_NAME>%5</DOC>")
                    .arg(doc.Attributes, doc.FileName, doc.DocType, doc.Original, doc.Elements);
    const QString sender = Sender.isNull() ? QString()
                                           : QStringLiteral("<CONTRAGENT_CODE>%1</CONTRAGENT_CODE>").arg(Sender);
    const QString checking =
        WithKvbChecking ? QStringLiteral("<KVB_CHECKING>%1</KVB_CHECKING>").arg(KvbChecking) : QString();
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<%1 TRANSIT=\"%2\" STATE=\"%3\">"
                          "<ORIGINATOR><CONTRAGENT>%4</CONTRAGENT></ORIGINATOR>"
                          "<RECIPIENT><CONTRAGENT><CONTRAGENT_CODE>%5</CONTRAGENT_CODE>%6</CONTRAGENT></RECIPIENT>"
                          "<SERVICE_MARKS><LETTER_ID>%7</LETTER_ID><LETTER_TYPE>%8</LETTER_TYPE>"
                          "<CONVERSATION_ID>%9</CONVERSATION_ID><CONTR_LETTER_ID>%10</CONTR_LETTER_ID>"
                          "<CREATE_TIME>%11</CREATE_TIME><KVB_RECEPT_TIME>%12</KVB_RECEPT_TIME>"
                          "<KVB_LETTER_ID>555</KVB_LETTER_ID>%13%14</SERVICE_MARKS>%15%16</%1>")
        .arg(Root, Transit, State, sender, Recipient, Mail, LetterId, Type, Conversation)
        .arg(ContrLetterId, LetterDateTime(QStringLiteral("03.12.2026")), LetterDateTime(QStringLiteral("04.12.2026")),
             checking, Marks, docs, Tail)
        .toUtf8();
}
