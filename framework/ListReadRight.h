// A list window shows the records of its rights area only to a user with the
// area's read right. A list built for anyone else refuses to be made: the
// window manager tells the user, and the refusal is traced.
#pragma once

class TfrmBrowse;

// Throws TZvError "Du har ikke adgang til denne rutinen!" unless the user
// may read the list's area (its Kind, set before the call).
void RequireReadRight(const TfrmBrowse& list);
