#pragma once

// The filler of an order's list fields (the columns the document list shows)
// as the exchange uses it for orders it takes in. The program installs the
// main window's filler; until then every call fails naming what is missing.
class IOrderListFields
{
public:
    virtual ~IOrderListFields() = default;
    // Fills the list columns of the document through the filler of its order type.
    virtual void FillFields(int docId) = 0;
};

// The installed filler, or the stand-in that fails.
IOrderListFields& OrderListFields();
// Installs the filler (null: none) and returns the one installed before.
// The caller keeps ownership and keeps it alive while it is installed.
IOrderListFields* SetOrderListFields(IOrderListFields* filler);
