#pragma once
// A fixture of scripts/include-graph.
