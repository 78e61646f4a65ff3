// The archive's question to the shared setting KKODER: whether cards and
// cases are filed by the K-codes (common, subject and additional class) or by
// one archive key. The setting is read by the program's one rule for flag
// settings (SettingFlagOn), so the card, the lists, the case window and the
// settings dialog agree, also while an office has not stored it.
#pragma once

// The setting as the lookup module holds it now; its default without a
// lookup module.
bool UsesKCodes();
