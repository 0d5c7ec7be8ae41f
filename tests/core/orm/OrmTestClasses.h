#pragma once

#include "core/orm/CoreDB.h"
#include "core/orm/CoreSerializationCollections.h"

#include <QByteArray>
#include <QDateTime>

#include <ostream>

// Mapped classes of the mapper's tests: documents with items and a client whose
// address is a complex part, and classes that break the mapping rules.

// Schema of the tables they map to (PostgreSQL).
extern const char* const kOrmSchema;

// The part of a client's row that holds its address.
class TAddress : public TOrmObject
{
    ZELT_MAPPED_CLASS(TAddress, TOrmObject)
public:
    QString City;
    QString Street;
};

class TClient : public TOrmObject
{
    ZELT_MAPPED_CLASS(TClient, TOrmObject)
public:
    QString ClientID;
    QString Name;
    TAddress Address;
};

class TDocItem : public TOrmObject
{
    ZELT_MAPPED_CLASS(TDocItem, TOrmObject)
public:
    qint64 ItemID = 0;
    qint64 DocID = 0;
    QString Text;
    double Amount = 0;
};

class TDocument : public TOrmObject, public ILoadingCallback
{
    ZELT_MAPPED_CLASS(TDocument, TOrmObject)
public:
    TDocument() { ++Alive; }
    ~TDocument() override { --Alive; }
    void AfterLoading() override { Loaded = true; }

    qint64 DocID = 0;
    QString DocNum;
    QDateTime DocDate;
    QString Name;
    QString ClientID;
    QByteArray Body;
    std::unique_ptr<TClient> Client;
    TObjectList<TDocItem> Items;
    bool Loaded = false; // not mapped: not described

    // Documents in memory at the moment.
    static int Alive;
};

// Maps to the table of documents; its Name is a column of its own, and DocNum is
// declared again without attributes.
class TSignedDocument : public TDocument
{
    ZELT_MAPPED_CLASS(TSignedDocument, TDocument)
public:
    QString Name;
    QString DocNum;
};

// Codes whose identity the program supplies.
class TCode : public TOrmObject
{
    ZELT_MAPPED_CLASS(TCode, TOrmObject)
public:
    qint64 CodeID = 0;
    QString Caption;
};

// A note: a reference and a collection whose foreign keys do not name its table.
class TNote : public TOrmObject
{
    ZELT_MAPPED_CLASS(TNote, TOrmObject)
public:
    qint64 NoteID = 0;
    QString Text;
    std::unique_ptr<TClient> Client;
    TObjectList<TDocItem> Items;
};

// A Boolean property without NotMappedAttribute.
class TFlaggedDocument : public TOrmObject
{
    ZELT_MAPPED_CLASS(TFlaggedDocument, TOrmObject)
public:
    qint64 DocID = 0;
    bool Signed = false;
};

// A Boolean and an enumeration that are kept out of the mapping.
class TQuietDocument : public TOrmObject
{
    ZELT_MAPPED_CLASS(TQuietDocument, TOrmObject)
public:
    enum TState { stNew, stSent };
    qint64 DocID = 0;
    bool Signed = false;
    TState State = stNew;
};

// A class without a primary key.
class TKeylessRow : public TOrmObject
{
    ZELT_MAPPED_CLASS(TKeylessRow, TOrmObject)
public:
    QString Text;
};

// Bytes mapped onto a text column.
class TTextAsBytes : public TOrmObject
{
    ZELT_MAPPED_CLASS(TTextAsBytes, TOrmObject)
public:
    qint64 DocID = 0;
    QByteArray Name;
};

// A row of its identity only.
class TNoteKey : public TOrmObject
{
    ZELT_MAPPED_CLASS(TNoteKey, TOrmObject)
public:
    qint64 NoteID = 0;
};

// The part of an item's row that names its document.
class TDocLink : public TOrmObject
{
    ZELT_MAPPED_CLASS(TDocLink, TOrmObject)
public:
    qint64 DocID = 0;
};

// An item whose foreign key lies in a complex part.
class TLinkedItem : public TOrmObject
{
    ZELT_MAPPED_CLASS(TLinkedItem, TOrmObject)
public:
    qint64 ItemID = 0;
    TDocLink Link;
    QString Text;
};

class TLinkedDocument : public TOrmObject
{
    ZELT_MAPPED_CLASS(TLinkedDocument, TOrmObject)
public:
    qint64 DocID = 0;
    QString DocNum;
    TObjectList<TLinkedItem> Items;
};

#include "QStringPrinter.h"
