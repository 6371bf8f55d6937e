#pragma once
namespace ff {
// Makes the carried player available as resource "EXEFILE"/"HEAD1".
void registerCarriedStub();
}
