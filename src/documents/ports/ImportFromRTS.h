#pragma once

// The dialog that imports an agreement order from another trading system's
// database ("Импорт поручения из ЦЭД РТС"). The importers install it at
// start; until then every call fails naming what is missing.
class IImportFromRTS
{
public:
    virtual ~IImportFromRTS() = default;
    virtual void ShowImportFromRTSDialog() = 0;
};

// The installed dialog, or the stand-in that fails.
IImportFromRTS& ImportFromRTS();
// Installs the dialog (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
IImportFromRTS* SetImportFromRTS(IImportFromRTS* dialog);
