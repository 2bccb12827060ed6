# File dialog, parts editor, About window and help.
target_sources(windows PRIVATE dialogs.h dialogs.cpp)
