#pragma once

#include "updatelib/XmlCatalogBinding.h"

#include <QString>

// The typed binding of the statement catalog (resource "SQL_STATEMENT"):
//
//   <zelt_sql_statements>
//     <table_sqls>
//       <record sql_id="..." description="..." sec_id="..."><statement><![CDATA[
//   ...SQL...
//   ]]></statement></record> ...
//     </table_sqls>
//     <doc_category_sqls>
//       <record name="..." code="..." parent_code="..." sort_order="0"
//               expandable="true" tuneable="false">
//         <statement>...</statement>
//         <columns><column field_name="..." column_name="..." sort_column="..." orderby="1"/> ...</columns>
//         <filters><filter filter_mnemonic="..." filter_field="..."/> ...</filters>
//         <rights><user-group>...</user-group> ...</rights>
//       </record> ...
//     </doc_category_sqls>
//   </zelt_sql_statements>
//
// Each class is a handle on its element; an absent attribute reads as an empty
// text (an absent integer as 0). Collections keep document order.

// A record with a `statement` child.
class TXMLSql : public TXmlBoundNode
{
public:
    TXMLSql() = default;
    TXMLSql(const TXmlBoundNode& node) : TXmlBoundNode(node) {}

    // The statement text: the text of the `statement` child with one leading
    // line feed and then one trailing line feed dropped (each only while the
    // text is longer than one character); indentation and inner line breaks
    // stay. Empty when there is no `statement` child.
    QString Statement() const;
    // The `statement` child (null when missing).
    TXmlBoundNode StatementNode() const { return Child("statement"); }
};

// A statement record of `table_sqls`.
class TXMLTable_sql : public TXMLSql
{
public:
    TXMLTable_sql() = default;
    TXMLTable_sql(const TXmlBoundNode& node) : TXMLSql(node) {}

    QString Sql_id() const { return AttributeText("sql_id"); }
    QString Description() const { return AttributeText("description"); }
    QString Sec_id() const { return AttributeText("sec_id"); }
};

// `table_sqls`: the statement records.
class TXMLTable_sqls : public TXmlBoundCollection
{
public:
    TXMLTable_sqls() = default;
    explicit TXMLTable_sqls(const TXmlBoundNode& element) : TXmlBoundCollection(element, "record") {}

    TXMLTable_sql Item(int index) const { return NodeAt(index); }
    TXMLTable_sql Add() { return AddNode(); }
    TXMLTable_sql Insert(int index) { return InsertNode(index); }
};

// A grid column of a category.
class TXMLColumn : public TXmlBoundNode
{
public:
    TXMLColumn() = default;
    TXMLColumn(const TXmlBoundNode& node) : TXmlBoundNode(node) {}

    QString Field_name() const { return AttributeText("field_name"); }
    QString Column_name() const { return AttributeText("column_name"); }
    QString Sort_column() const { return AttributeText("sort_column"); }
    // 0 when the attribute is absent.
    int Orderby() const { return AttributeInt("orderby"); }
};

class TXMLColumns : public TXmlBoundCollection
{
public:
    TXMLColumns() = default;
    explicit TXMLColumns(const TXmlBoundNode& element) : TXmlBoundCollection(element, "column") {}

    TXMLColumn Item(int index) const { return NodeAt(index); }
    TXMLColumn Add() { return AddNode(); }
    TXMLColumn Insert(int index) { return InsertNode(index); }
};

// A list filter of a category.
class TXMLFilter : public TXmlBoundNode
{
public:
    TXMLFilter() = default;
    TXMLFilter(const TXmlBoundNode& node) : TXmlBoundNode(node) {}

    QString Filter_mnemonic() const { return AttributeText("filter_mnemonic"); }
    QString Filter_field() const { return AttributeText("filter_field"); }
};

class TXMLFilters : public TXmlBoundCollection
{
public:
    TXMLFilters() = default;
    explicit TXMLFilters(const TXmlBoundNode& element) : TXmlBoundCollection(element, "filter") {}

    TXMLFilter Item(int index) const { return NodeAt(index); }
    TXMLFilter Add() { return AddNode(); }
    TXMLFilter Insert(int index) { return InsertNode(index); }
};

// `rights`: the names of the user groups that may see a category.
class TXMLRights : public TXmlBoundCollection
{
public:
    TXMLRights() = default;
    explicit TXMLRights(const TXmlBoundNode& element) : TXmlBoundCollection(element, "user-group") {}

    // The text of the group name at the index.
    QString Item(int index) const { return NodeAt(index).Text(); }
    TXmlBoundNode Add() { return AddNode(); }
    TXmlBoundNode Insert(int index) { return InsertNode(index); }
};

// A category record of `doc_category_sqls`.
class TXMLDoc_category_sql : public TXMLSql
{
public:
    TXMLDoc_category_sql() = default;
    TXMLDoc_category_sql(const TXmlBoundNode& node) : TXMLSql(node) {}

    QString Name() const { return AttributeText("name"); }
    QString Code() const { return AttributeText("code"); }
    // Empty for a root category.
    QString Parent_code() const { return AttributeText("parent_code"); }
    int Sort_order() const { return AttributeInt("sort_order"); }
    bool Expandable() const { return AttributeBool("expandable"); }
    bool Tuneable() const { return AttributeBool("tuneable"); }
    TXMLColumns Columns() const { return TXMLColumns(Child("columns")); }
    TXMLFilters Filters() const { return TXMLFilters(Child("filters")); }
    TXMLRights Rights() const { return TXMLRights(Child("rights")); }
};

// `doc_category_sqls`: the category records.
class TXMLDoc_category_sqls : public TXmlBoundCollection
{
public:
    TXMLDoc_category_sqls() = default;
    explicit TXMLDoc_category_sqls(const TXmlBoundNode& element) : TXmlBoundCollection(element, "record") {}

    TXMLDoc_category_sql Item(int index) const { return NodeAt(index); }
    TXMLDoc_category_sql Add() { return AddNode(); }
    TXMLDoc_category_sql Insert(int index) { return InsertNode(index); }
};

// The root `zelt_sql_statements`.
class TXMLZelt_sql_statements : public TXmlBoundNode
{
public:
    TXMLZelt_sql_statements() = default;
    explicit TXMLZelt_sql_statements(const TXmlBoundNode& node) : TXmlBoundNode(node) {}

    TXMLTable_sqls Table_sqls() const { return TXMLTable_sqls(Child("table_sqls")); }
    TXMLDoc_category_sqls Doc_category_sqls() const { return TXMLDoc_category_sqls(Child("doc_category_sqls")); }
};

// Parses the catalog text and binds its root element `zelt_sql_statements`;
// raises like ParseXmlCatalog and XmlCatalogRoot.
TXMLZelt_sql_statements GetZelt_sql_statements(const QString& xmlText);
