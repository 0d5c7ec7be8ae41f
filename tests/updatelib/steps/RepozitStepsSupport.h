#pragma once

// What the repository steps' tests share: a database of the chain with every
// earlier step built (skipped until then), and the columns of earlier versions
// that the repository steps write, put in place where an earlier step does not
// make them yet. Each is added only when missing, so on a database of the full
// chain nothing changes.

#include "BuiltChainStepTest.h"

template <int Version>
class RepozitChainTest : public BuiltChainStepTest<Version>
{
protected:
    void SetUp() override
    {
        BuiltChainStepTest<Version>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        const char* const standIns[] = {
            "alter table partad_dicts add column if not exists schema_type varchar(30) not null default 'PARTAD'",
            "alter table partad_dicts add column if not exists version varchar(30) not null default '1.0'",
            "alter table file_types add column if not exists allowed_ext varchar(30)",
            "alter table order_codes add column if not exists in_use varchar(1)",
            "alter table order_views add column if not exists doc_version_id integer default -1",
            "alter table xml_schemas add column if not exists isactive varchar(1) default 'Y'",
            // Pages are unique per descriptor, uid and document version.
            "alter table order_views drop constraint if exists \"order_views$primarykey\"",
            "create unique index if not exists ux_order_views on order_views (order_desc_id, editor_uid, doc_version_id)",
        };
        for (const char* sql : standIns)
            this->Exec(QString::fromLatin1(sql));
    }
};
