#pragma once
// GoogleTest programs have no application object; Qt's database drivers are plugins and need one.

namespace tarv::test {

// Makes the program's QCoreApplication when there is none yet.
void EnsureCoreApplication();

} // namespace tarv::test
