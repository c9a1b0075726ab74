#pragma once

namespace vorn {

// The script-type flags every Script operation takes: a bit set, 4 being the plain creation
// script. The Script Options window maps its check boxes onto these values and stores the sum.
namespace ScriptFlag {
inline constexpr int Drops = 0x1;             // DROP statements before the creation
inline constexpr int ClusteredIndexes = 0x8;  // the table's clustered indexes
inline constexpr int Triggers = 0x10;         // the table's triggers
inline constexpr int PrimaryObject = 0x4;     // the creation script of the object itself
inline constexpr int Bindings = 0x80;         // sp_bindefault / sp_bindrule of the columns
inline constexpr int AppendToFile = 0x100;    // append to the output file, do not replace it
inline constexpr int ExistenceCheck = 0x1000; // create only when absent, drop only when present
inline constexpr int NonClusteredIndexes = 0x2000; // the table's nonclustered indexes
inline constexpr int NoCommandTerminator = 0x8000; // no "GO" between the batches
inline constexpr int KeyIndexes = 0x10000;         // indexes of keys not scripted as constraints
inline constexpr int Headers = 0x20000;            // a comment naming each object
inline constexpr int OwnerQualify = 0x40000;       // names with their owner: [dbo].[Books]
inline constexpr int CheckConstraints = 0x1000000;
inline constexpr int ColumnDefaults = 0x2000000;
inline constexpr int UniqueKeys = 0x4000000;
inline constexpr int ForeignKeys = 0x8000000;
inline constexpr int PrimaryKeys = 0x10000000;
inline constexpr int NoIdentity = 0x40000000; // columns without IDENTITY(seed, increment)

// Every index of a table (73736), and every constraint kind (520093696).
inline constexpr int Indexes = ClusteredIndexes | NonClusteredIndexes | KeyIndexes;
inline constexpr int Constraints =
    CheckConstraints | ColumnDefaults | UniqueKeys | ForeignKeys | PrimaryKeys;
// What the Script Options window starts from and what a cleared window gives.
inline constexpr int Default = PrimaryObject;
} // namespace ScriptFlag

// The check boxes of the Script Options window, one member per box that sets a flag.
struct ScriptOptionBoxes {
    bool headers = false;
    bool existenceCheck = false;
    bool drops = false;
    bool ownerQualify = false;
    bool indexes = false;
    bool triggers = false;
    bool constraints = false; // all five kinds: the sub-boxes are then ignored
    bool checkConstraints = false;
    bool columnDefaults = false;
    bool foreignKeys = false;
    bool primaryKeys = false;
    bool uniqueKeys = false;
    bool bindings = false;
    bool noIdentity = false;
    bool noCommandTerminator = false;
    bool appendToFile = false;

    friend bool operator==(const ScriptOptionBoxes&, const ScriptOptionBoxes&) = default;
};

// The flags the boxes stand for: always 4; "Constraints" adds all five constraint bits whatever
// the sub-boxes show, otherwise each checked sub-box adds its own.
int FlagsFromBoxes(const ScriptOptionBoxes& boxes);

// The boxes as the window shows stored flags: each box from its own bit, "Indexes" when any index
// bit is set, "Constraints" only when all five constraint bits are.
ScriptOptionBoxes BoxesFromFlags(int flags);

// The constraint part of the flags for the combined box and its five sub-boxes.
int ConstraintFlags(bool all, bool checks, bool defaults, bool foreignKeys, bool primaryKeys,
                    bool uniqueKeys);

// Whether all five constraint bits are set (the combined box shows checked).
bool AllConstraints(int flags);

} // namespace vorn
