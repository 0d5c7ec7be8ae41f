// The XML catalog parser and the catalog bindings: the input is a catalog text
// (UTF-8), read both as the statement catalog and as the template catalog, and
// every record walked. Text that is not a catalog raises Exception; a crash or
// anything else escaping is a finding.

#include "FuzzSupport.h"

#include "core/Exceptions.h"
#include "updatelib/XmlCatalogBinding.h"
#include "updatelib/ZELTXmlTemplates.h"
#include "updatelib/ZeltSqlStatements.h"

namespace {

void walkStatements(const QString& text)
{
    const TXMLZelt_sql_statements root = GetZelt_sql_statements(text);
    const TXMLTable_sqls tables = root.Table_sqls();
    for (int i = 0; i < tables.Count(); ++i) {
        const TXMLTable_sql record = tables.Item(i);
        (void)record.Sql_id();
        (void)record.Statement();
    }
    const TXMLDoc_category_sqls categories = root.Doc_category_sqls();
    for (int i = 0; i < categories.Count(); ++i) {
        const TXMLDoc_category_sql category = categories.Item(i);
        (void)category.Name();
        (void)category.Sort_order();
        (void)category.Expandable();
        (void)category.Statement();
        const TXMLColumns columns = category.Columns();
        for (int c = 0; c < columns.Count(); ++c)
            (void)columns.Item(c).Orderby();
        const TXMLRights rights = category.Rights();
        for (int r = 0; r < rights.Count(); ++r)
            (void)rights.Item(r);
    }
}

void walkTemplates(const QString& text)
{
    const TXMLIXmlTemplates templates = GetXmlTemplates(text);
    for (int i = 0; i < templates.Count(); ++i) {
        const TXMLIXmlTemplate item = templates.Item(i);
        (void)item.Template_name();
        (void)item.Template_version();
        (void)item.Template();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (void (*walk)(const QString&) : {walkStatements, walkTemplates}) {
        try {
            walk(text);
        } catch (const Exception&) {
        }
    }
    return 0;
}
