// Version 155.1: a stored file keeps the hash of its decrypted content, so
// that the same content received twice can be found.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(155, 1)
{
    SetSchemaVersion(QStringLiteral("155.1"), true);
    AddNVarCharColumn(QStringLiteral("files"), QStringLiteral("decr_hash"), 64);
    ExecuteStatement(QStringLiteral("do $$\n"
                                    "declare\n"
                                    "  found integer := 0;\n"
                                    "begin\n"
                                    "  call p_index_exists('files', 'idx_files_decr_hash', found);\n"
                                    "  if coalesce(found, 0) <> 1 then\n"
                                    "    create index idx_files_decr_hash on files (decr_hash);\n"
                                    "  end if;\n"
                                    "end $$"));
}
