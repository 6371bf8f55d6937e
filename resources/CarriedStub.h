#pragma once
namespace ff {
// Makes the carried player available as resource "EXEFILE"/"HEAD1", and the
// launcher with the viewer's libraries as "EXEFILE"/"HEAD2".
void registerCarriedStub();
}
