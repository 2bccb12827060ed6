# Main window, palette and view mode tests.
