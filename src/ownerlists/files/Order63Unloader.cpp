/*
 * Describes the XML of an order 63 as a tree of mappings between elements and table columns.
 * BuildBody makes the GF063 element from the order63 row, and AdjustUnloadedKeepEmpty then extends
 * that element with looked-up names and adds a header and a bottom block taken from orders. The
 * second step finds the body by its position in the tree, so BuildBody must have run first. All
 * three blocks are keyed by the same document id.
 */
#include "ownerlists/files/Order63Unloader.h"

#include "core/settings/ParamStores.h"
#include "unloaders/mapping/LookupFields.h"
#include "unloaders/mapping/Mapping.h"
#include "xml/XMLDocHelper.h"

#include <memory>

namespace {

const QString kKrzd = QStringLiteral("/KRZD/");

// The account element of an order 63: written as the account, "/KRZD/" and
// the section (the account alone without a section); read back by cutting at
// "/KRZD/", so that a section holding "/" stays whole.
class TOrder63AccountField : public TAccountField
{
public:
    // Both variants hand the base class the same column and element names; the section flag and
    // fieldName tell them apart, so two fields can share one element.
    TOrder63AccountField(TXMLDocHelper* doc, int maxLength, bool section, const QString& fieldName)
        : TAccountField(doc, maxLength, section ? 2 : 0, QStringLiteral("section_code"), QStringLiteral("depo_acc_code"),
                        QStringLiteral("depo_acc_code"), fieldName)
        , FSection(section)
    {
    }

    QVariant GetXMLValue(int, _xmlNode* node) override
    {
        const QString text = ReadText(node, false);
        // The first separator decides. "AB12/KRZD/36/1" is cut at 4: the account is "AB12", and
        // the section starts at 4 + 6 = 10 and is "36/1". Without a separator the whole text is
        // the account and the section is empty.
        const qsizetype cut = text.indexOf(kKrzd);
        QString part = FSection ? (cut < 0 ? QString() : text.mid(cut + kKrzd.size())) : (cut < 0 ? text : text.left(cut));
        // The limit applies to the part after cutting, so a long account does not shorten the
        // section. A length of zero or less means no limit.
        if (FMaxLength > 0)
            part = part.left(FMaxLength);
        // An empty part becomes a null value rather than an empty string, so a missing section
        // reads as no value.
        return part.isEmpty() ? QVariant() : QVariant(part);
    }

private:
    bool FSection;
};

// A field whose element is written even when its value is empty or not
// found: the print form finds every place it prints, and the exchange file
// loses the empty elements afterwards as it always does.
template <class Field>
class TKeptEmpty : public Field
{
public:
    using Field::Field;

    void WriteXML(const TDataSet& row, _xmlNode* node) override
    {
        // Must come before the inherited write, which may leave the element out when there is no
        // value. The this-> is required because the base is a template parameter.
        this->ForceTarget(node);
        Field::WriteXML(row, node);
    }
};

IMappedFieldPtr Order63Text(TXMLDocHelper* doc, int length, const char* column)
{
    // One name serves as both the column and the element, so renaming either means no longer using
    // this helper.
    return std::make_shared<TKeptEmpty<TStringField>>(doc, length, QString::fromLatin1(column),
                                                      QString::fromLatin1(column));
}

IMappedFieldPtr Order63Lookup(TXMLDocHelper* doc, const char* param, const char* sql, const char* element)
{
    // The value of the row's param column is bound to :p1 in the statement, and the result goes
    // into the named element.
    return std::make_shared<TKeptEmpty<TXMLLookupField>>(doc, QStringList{QString::fromLatin1(param)},
                                                         QString::fromLatin1(sql), QString::fromLatin1(element));
}

IMappedFieldPtr Order63Moment(TXMLDocHelper* doc, const char* column)
{
    return TCustomDateTimeField::CreateDateTime<TKeptEmpty<TOrderDateTimeField>>(
        doc, QString(), QString::fromLatin1(column), QString::fromLatin1(column));
}

const char* const kPersonName = "select short_name from persons where person_code = :p1";

// The mapping of the root's Document, and the GF063 below it.
TMapping& Order63Document(TMapping& root)
{
    // Relies on Document being the first child of the root.
    return *root.FChildren.at(0);
}

TMapping& Order63Body(TMapping& root)
{
    // Relies on GF063 being the second child of Document. A mapping placed before it would make
    // the print fields land in the wrong element.
    return *Order63Document(root).FChildren.at(1);
}

} // namespace

TOrder63Unloader::TOrder63Unloader(const TUnloaderRegistration& registration) : TOrderMappedUnloader(registration) {}

void TOrder63Unloader::BuildBody(TMapping& document, TXMLDocHelper* doc, int docId)
{
    // The parent is passed to the constructor and the raw pointer is not kept here; Order63Body
    // later reaches the mapping through the parent's children.
    auto* body = new TSingleMap(&document, QStringLiteral("GF063"), QStringLiteral("order63"));
    // One constant field is both the primary and the foreign key, so the order63 row is tied to
    // the document by docId itself and not by a value read from the file.
    const IMappedFieldPtr key = std::make_shared<TStaticField>(QStringLiteral("doc_id"), docId);
    body->SetPrimaryKey(key);
    body->SetForeignKey(key);
    body->AddField(Order63Text(doc, 16, "reference"));
    body->AddField(Order63Text(doc, 12, "security_code"));
    body->AddField(
        std::make_shared<TKeptEmpty<TXSDateField>>(doc, 0, QStringLiteral("fixing_date"), QStringLiteral("fixing_date")));
    body->AddField(Order63Text(doc, 12, "corp_type_code"));
    // This pair splits one account text between two columns: the part before the separator, up to
    // 12 characters, goes to depo_acc_code, and the part after it, up to 17, to section_code.
    body->AddField(std::make_shared<TOrder63AccountField>(doc, 12, false, QStringLiteral("depo_acc_code")));
    body->AddField(std::make_shared<TOrder63AccountField>(doc, 17, true, QStringLiteral("section_code")));
    body->AddField(Order63Text(doc, 254, "base_on"));
}

void TOrder63Unloader::AdjustUnloadedKeepEmpty(TXMLDocHelper& doc, TMapping& mapping, int docId)
{
    TXMLDocHelper* const xml = &doc;
    TMapping& document = Order63Document(mapping);
    const IMappedFieldPtr key = std::make_shared<TStaticField>(QStringLiteral("doc_id"), docId);

    TMapping& body = Order63Body(mapping);
    // These lookups take their codes from security_code and corp_type_code, columns that BuildBody
    // has already mapped in the same body.
    body.AddField(Order63Lookup(xml, "security_code", "select short_name from securities where security_c = :p1",
                                "security_name"));
    body.AddField(Order63Lookup(xml, "corp_type_code",
                                "select display_value from v_partad_dicts_all_version where partad_dict_id = 'EVNT' "
                                "and kvb_code = :p1",
                                "corp_type_name"));

    // Reads the orders row of the document rather than order63, with docId as its key.
    auto* header = new TNavigationMap(&document, QStringLiteral("ORDER_HEADER_XSLT"), QStringLiteral("orders"));
    header->SetPrimaryKey(key);
    header->AddField(Order63Text(xml, 12, "deposit_c"));
    header->AddField(Order63Lookup(xml, "deposit_c", kPersonName, "deposit_name"));
    header->AddField(Order63Text(xml, 12, "contrag_c"));
    header->AddField(Order63Lookup(xml, "contrag_c", kPersonName, "contragent_name"));
    header->AddField(Order63Text(xml, 16, "contr_d_id"));
    header->AddField(TCustomDateTimeField::CreateDate<TKeptEmpty<TOrderDateField>>(
        xml, QString(), QStringLiteral("createdate"), QStringLiteral("createdate")));
    // Brings order_desc_id into the row for the two lookups below, which take it as their
    // parameter.
    header->AddField(std::make_shared<TStubField>(QStringLiteral("order_desc_id")));
    header->AddField(Order63Lookup(xml, "order_desc_id",
                                   "select order_type_id from order_descriptors where order_desc_id = :p1", "order_t_id"));
    // Goes from the descriptor to its order type and from there to the name, in one statement, so
    // the type code need not be fetched first.
    header->AddField(Order63Lookup(xml, "order_desc_id",
                                   "select oc.order_name from order_codes oc join order_descriptors od "
                                   "on od.order_type_id = oc.order_type_id where od.order_desc_id = :p1",
                                   "operation_name"));
    header->AddField(Order63Moment(xml, "execute_dt"));
    header->AddField(Order63Moment(xml, "expirat_dt"));

    // A second block over the same orders row, kept apart from the header so that registration and
    // signing details form their own element.
    auto* bottom = new TNavigationMap(&document, QStringLiteral("ORDER_BOTTOM_XSLT"), QStringLiteral("orders"));
    bottom->SetPrimaryKey(key);
    bottom->AddField(Order63Text(xml, 18, "reg_n"));
    bottom->AddField(Order63Moment(xml, "reg_dt"));
    bottom->AddField(Order63Text(xml, 254, "rejected"));
    const auto parameter = [](const char* name) {
        // Without a parameter store the signer's values are empty strings, and TKeptEmpty still
        // writes their elements. The values are read while the mapping is built, not when it is
        // written.
        return ParamStore() ? ParamStore()->GetPBNS(QString::fromLatin1(name)) : QString();
    };
    bottom->AddField(std::make_shared<TKeptEmpty<TXMLStaticField>>(xml, parameter("SIGNER_FIO"), QStringLiteral("sign_fio")));
    bottom->AddField(std::make_shared<TKeptEmpty<TXMLStaticField>>(xml, parameter("SIGNER_POS"), QStringLiteral("sign_pos")));
}
