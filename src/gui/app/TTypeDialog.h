#pragma once

// Kind of a task dialog; selects its icon (error, information, warning, shield).
enum TTypeDialog { tdError, tdInfo, tdWarning, tdQuest };
