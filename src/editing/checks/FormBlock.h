#pragma once

// A block of fields (a frame) that a page can require or forbid as a whole:
// a required block must not be left empty, a disabled one must stay empty.

enum TFormBlockState { fbsEnabled, fbsRequired, fbsDisabled };

class IFormBlock
{
public:
    virtual ~IFormBlock() = default;
    // True when none of the block's fields holds a value.
    virtual bool IsBlockEmpty() = 0;
    // The state the page gives the block; the block marks its fields by it.
    virtual void SetFormBlockState(TFormBlockState state) = 0;
};
