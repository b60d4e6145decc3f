/*
 * Keeps a group registered with its bench from its construction to its destruction.
 */
#include "tcControlGroup.h"

tcControlGroup::tcControlGroup(tcAP3Bench& bench, const QString& name, const tsScreenContext& ctx)
    : tcGUIBenchObject(bench, name, ctx) {
    bench.register_group(this);
}

tcControlGroup::~tcControlGroup() {
    bench().unregister_group(this);
}
