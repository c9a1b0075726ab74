#include "server/script/ScriptFlags.h"

namespace vorn {

int ConstraintFlags(bool all, bool checks, bool defaults, bool foreignKeys, bool primaryKeys,
                    bool uniqueKeys) {
    if (all)
        return ScriptFlag::Constraints;
    int flags = 0;
    if (checks)
        flags |= ScriptFlag::CheckConstraints;
    if (defaults)
        flags |= ScriptFlag::ColumnDefaults;
    if (foreignKeys)
        flags |= ScriptFlag::ForeignKeys;
    if (primaryKeys)
        flags |= ScriptFlag::PrimaryKeys;
    if (uniqueKeys)
        flags |= ScriptFlag::UniqueKeys;
    return flags;
}

bool AllConstraints(int flags) {
    return (flags & ScriptFlag::Constraints) == ScriptFlag::Constraints;
}

int FlagsFromBoxes(const ScriptOptionBoxes& boxes) {
    int flags = ScriptFlag::Default;
    const auto add = [&flags](bool checked, int value) {
        if (checked)
            flags |= value;
    };
    add(boxes.appendToFile, ScriptFlag::AppendToFile);
    add(boxes.bindings, ScriptFlag::Bindings);
    flags |= ConstraintFlags(boxes.constraints, boxes.checkConstraints, boxes.columnDefaults,
                             boxes.foreignKeys, boxes.primaryKeys, boxes.uniqueKeys);
    add(boxes.indexes, ScriptFlag::Indexes);
    add(boxes.drops, ScriptFlag::Drops);
    add(boxes.headers, ScriptFlag::Headers);
    add(boxes.existenceCheck, ScriptFlag::ExistenceCheck);
    add(boxes.triggers, ScriptFlag::Triggers);
    add(boxes.ownerQualify, ScriptFlag::OwnerQualify);
    add(boxes.noIdentity, ScriptFlag::NoIdentity);
    add(boxes.noCommandTerminator, ScriptFlag::NoCommandTerminator);
    return flags;
}

ScriptOptionBoxes BoxesFromFlags(int flags) {
    const auto has = [flags](int value) { return (flags & value) == value; };
    ScriptOptionBoxes boxes;
    boxes.appendToFile = has(ScriptFlag::AppendToFile);
    boxes.bindings = has(ScriptFlag::Bindings);
    boxes.drops = has(ScriptFlag::Drops);
    boxes.headers = has(ScriptFlag::Headers);
    boxes.existenceCheck = has(ScriptFlag::ExistenceCheck);
    boxes.triggers = has(ScriptFlag::Triggers);
    boxes.ownerQualify = has(ScriptFlag::OwnerQualify);
    boxes.noIdentity = has(ScriptFlag::NoIdentity);
    boxes.noCommandTerminator = has(ScriptFlag::NoCommandTerminator);
    boxes.checkConstraints = has(ScriptFlag::CheckConstraints);
    boxes.columnDefaults = has(ScriptFlag::ColumnDefaults);
    boxes.foreignKeys = has(ScriptFlag::ForeignKeys);
    boxes.primaryKeys = has(ScriptFlag::PrimaryKeys);
    boxes.uniqueKeys = has(ScriptFlag::UniqueKeys);
    boxes.indexes = (flags & ScriptFlag::Indexes) != 0;
    boxes.constraints = AllConstraints(flags);
    return boxes;
}

} // namespace vorn
