#pragma once

#include "core/Exceptions.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>
#include <vector>

// The list columns of orders (depo account, section, direction, counterparty,
// basis, securities with quantities, security names, a per-type detail) are
// copies of values kept in each order type's own tables. After an order is
// saved, imported, received or derived, its type's filler reads them and
// writes the eight columns in one update.

ZELT_DECLARE_EXCEPTION(EFillFieldsException, Exception);

// One row of a select, its values by lower-case field name.
class TFillerRow
{
public:
    explicit TFillerRow(QHash<QString, QVariant> values) : m_values(std::move(values)) {}
    // The value as text ("" for NULL or a missing field; dates as dd.mm.yyyy, with the time when not midnight).
    QString Text(const QString& field) const;

private:
    QHash<QString, QVariant> m_values;
};

class QSqlQuery;
// The rows of an executed query, read to its end.
std::vector<TFillerRow> FillerRowsOf(QSqlQuery& query);

// How a filler reaches the database: the workstation's and the update
// library's own connections each implement it. Values are bound ("?").
class IOrderListQueries
{
public:
    virtual ~IOrderListQueries() = default;
    virtual std::vector<TFillerRow> Select(const QString& sql, const QVariantList& values = {}) = 0;
    virtual void Execute(const QString& sql, const QVariantList& values = {}) = 0;
};

// The eight values while a filler works, and each one as it goes into the
// update: cut to its column, apostrophes doubled, line breaks made blanks.
class TAddColumns
{
public:
    QString DepoAccCode, SecCode, DepzWith, Contragent, Base, SecCodeCount, SecurName, Detalisation;

    QString DepoAccCodeForUpdate() const { return ForUpdate(DepoAccCode, 255); }
    QString SecCodeForUpdate() const { return ForUpdate(SecCode, 255); }
    QString DepzWithForUpdate() const { return ForUpdate(DepzWith, 10); }
    QString ContragentForUpdate() const { return ForUpdate(Contragent, 255); }
    QString BaseForUpdate() const { return ForUpdate(Base, 255); }
    QString SecCodeCountForUpdate() const { return ForUpdate(SecCodeCount, 255); }
    QString SecurNameForUpdate() const { return ForUpdate(SecurName, 255); }
    QString DetalisationForUpdate() const { return ForUpdate(Detalisation, 255); }
    void Clear() { *this = TAddColumns(); }

    static QString ForUpdate(const QString& value, int length);
};

// Joins the non-empty values with the separator between two of them.
QString JoinNonEmpty(const QStringList& values, const QString& separator);
// A text longer than 255 characters keeps its first 252 and gets "...".
QString CutWithDots(const QString& text);

// The filler of one or more order types.
class TCustomOrdersFieldFiller
{
public:
    TCustomOrdersFieldFiller(QString className, QString myOrderTypes)
        : FClassName(std::move(className)), FMyOrderTypes(std::move(myOrderTypes))
    {
    }
    virtual ~TCustomOrdersFieldFiller() = default;

    const QString& ClassName() const { return FClassName; }
    const QString& MyOrderTypes() const { return FMyOrderTypes; }
    // True when "[" + type + "]" stands in the filler's types (exactly, case included).
    bool ItsMyOrder(const QString& orderType) const;
    // Reads the order's tables and writes its values.
    virtual void FillField(IOrderListQueries& q, int docId);
    // Writes the eight columns of the order.
    virtual void UpdateFields(IOrderListQueries& q);
    // The basis text, " № " and the number, " от " and the date; a longer whole
    // than 255 characters cuts the basis text and puts "..." before the number.
    static QString FillBase(const QString& text, const QString& number, const QString& date);
    // The order's securities: codes with their quantities ("шт." right after the
    // quantity) and short names, each list joined by "; " and cut to 255 with "...".
    void UpdateSecurityFields(IOrderListQueries& q);

    const TAddColumns& Columns() const { return FAddColsRec; }

protected:
    TAddColumns FAddColsRec;
    int FDocId = 0;

private:
    QString FClassName;
    QString FMyOrderTypes;
};

// The process-wide list of fillers and the run that picks the order's one.
class TFillFieldsForOrderList
{
public:
    TFillFieldsForOrderList();
    ~TFillFieldsForOrderList();

    // Fills the list columns of the document through the queries. Raises
    // EFillFieldsException "В базе не найдено поручение с номером %d" when the
    // document is neither an order nor an owner-list advice. Runs one at a time.
    void FillFields(IOrderListQueries& q, int docId);
    // The same over the installed queries (SetOrderListQueriesFactory), else the calling thread's module.
    void FillFields(int docId);
    const std::vector<std::unique_ptr<TCustomOrdersFieldFiller>>& Fillers() const { return FOrderFillersCollection; }

private:
    std::vector<std::unique_ptr<TCustomOrdersFieldFiller>> FOrderFillersCollection;
    std::mutex FRun;
};

// The process-wide filler list, created on first call.
TFillFieldsForOrderList& OrderListFieldFiller();
