# Main window, palette and view modes.
