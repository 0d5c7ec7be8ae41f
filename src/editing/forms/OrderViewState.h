#pragma once

// The life state of an editor, a page or a frame: opening from its creation
// until it is given its data, present while it edits them, closing while it
// is destroyed.
enum TOrderViewState { ovsOpening, ovsPresent, ovsClosing };
