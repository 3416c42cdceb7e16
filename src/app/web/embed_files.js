// Writes a C++ source holding files' bytes, for the page's module to serve
// them from memory (page_files.h): kBuiltFiles, each by its file name.
//   node embed_files.js OUT.cpp FILE...
import fs from 'fs';
import path from 'path';

const [out, ...files] = process.argv.slice(2);
const lines = ['// Written by embed_files.js at build time: the build\'s files, served by PageFiles.',
               '#include <cstddef>', '#include <cstdint>', '', '#include "app/web/page_files.h"', '',
               'namespace {', ''];
const table = [];
files.forEach((file, index) => {
  const bytes = fs.readFileSync(file);
  lines.push(`const uint8_t kFile${index}[] = {`);
  for (let at = 0; at < bytes.length; at += 24) {
    lines.push('  ' + Array.from(bytes.subarray(at, at + 24), (byte) => String(byte)).join(',') + ',');
  }
  lines.push('};', '');
  table.push(`  {${JSON.stringify(path.basename(file))}, kFile${index}, sizeof kFile${index}},`);
});
lines.push('}  // namespace', '', 'extern const platform::web::BuiltFile kBuiltFiles[] = {', ...table, '};',
           `extern const size_t kBuiltFileCount = ${files.length};`, '');
fs.writeFileSync(out, lines.join('\n'));
